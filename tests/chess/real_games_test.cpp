// The real game files as oracles: every main-line move other programs wrote
// must read as a legal move, our SAN (with check mark) must give back their
// token, and the final positions must agree with an independent engine.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "chess_test_support.h"
#include "support/command.h"
#include "support/temp_dir.h"

namespace velmora::chess::testing {
namespace {

namespace fs = std::filesystem;

struct RecordedGame {
    std::string file;
    int number = 0;   // 1-based within the file
    std::string fen;  // set-up FEN tag, empty for the standard start
    std::vector<std::string> moves;
};

// A deliberately small main-line tokenizer for the test: tags, comments,
// variations, NAGs, move numbers and results are skipped.
std::vector<RecordedGame> ReadMainLines(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);

    std::vector<RecordedGame> games;
    RecordedGame current;
    bool inMoves = false;
    auto finish = [&] {
        if (inMoves || !current.moves.empty()) {
            current.file = path.filename().string();
            current.number = static_cast<int>(games.size()) + 1;
            games.push_back(current);
        }
        current = RecordedGame{};
        inMoves = false;
    };
    std::size_t i = 0;
    int variationDepth = 0;
    bool lineStart = true;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lineStart = true;
            ++i;
            continue;
        }
        if (lineStart && c == '[' && variationDepth == 0) {
            if (inMoves) finish();
            const std::size_t end = text.find_first_of("\r\n", i);
            const std::string tag = text.substr(i, end == std::string::npos ? end : end - i);
            if (tag.rfind("[FEN \"", 0) == 0) current.fen = tag.substr(6, tag.rfind('"') - 6);
            i = end == std::string::npos ? text.size() : end;
            continue;
        }
        lineStart = false;
        if (c == '{') {
            const std::size_t end = text.find('}', i);
            i = end == std::string::npos ? text.size() : end + 1;
            continue;
        }
        if (c == ';') {
            const std::size_t end = text.find_first_of("\r\n", i);
            i = end == std::string::npos ? text.size() : end;
            continue;
        }
        if (c == '(' || c == ')') {
            variationDepth += c == '(' ? 1 : -1;
            ++i;
            continue;
        }
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && !std::strchr(" \t\r\n{}();", text[end])) ++end;
        std::string token = text.substr(i, end - i);
        i = end;
        if (variationDepth > 0 || token[0] == '$') continue;
        if (token == "1-0" || token == "0-1" || token == "1/2-1/2" || token == "*") {
            inMoves = true;
            finish();
            continue;
        }
        std::size_t skip = 0;
        while (skip < token.size() &&
               (std::isdigit(static_cast<unsigned char>(token[skip])) || token[skip] == '.') &&
               token.compare(skip, 2, "0-") != 0)
            ++skip;
        token.erase(0, skip);
        if (token.empty()) continue;
        inMoves = true;
        current.moves.push_back(token);
    }
    finish();
    return games;
}

std::vector<RecordedGame> AllRecordedGames() {
    std::vector<RecordedGame> all;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(std::string(VELMORA_DATA) + "/pgn"))
        if (entry.path().extension() == ".pgn") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files)
        for (RecordedGame& game : ReadMainLines(file)) all.push_back(std::move(game));
    return all;
}

std::string WithoutGlyphs(std::string token) {
    while (!token.empty() && (token.back() == '!' || token.back() == '?')) token.pop_back();
    return token;
}

// The notation's disambiguation counts a pinned twin; standard writers do
// not. That difference is allowed between their SAN and ours, and so is the
// "+" older databases write for a mate.
bool AllowedDifference(GuiPosition& before, const GuiMove& move, const std::string& ours,
                       const std::string& theirs) {
    if (ours.back() == '#' && theirs.back() == '+' &&
        ours.substr(0, ours.size() - 1) == theirs.substr(0, theirs.size() - 1))
        return true;
    if (ours.size() != theirs.size() + 1 || ours[0] != theirs[0]) return false;
    if (ours.substr(0, 1) + ours.substr(2) != theirs) return false;
    for (Square s = 0; s < BoardCells; ++s) {
        if (!OnBoard(s) || s == move.from || before.squares[s] != move.piece) continue;
        if (before.CanReach(s, move.to) && !before.IsLegalMove(s, move.to)) return true;
    }
    return false;
}

std::string GameName(const RecordedGame& game) {
    return game.file + " game " + std::to_string(game.number);
}

// The position the game starts from; false when its FEN does not read.
bool ReadStart(const RecordedGame& game, GuiPosition& position) {
    if (!game.fen.empty()) return ReadFen(position, game.fen);
    position.Reset();
    return true;
}

TEST(RealGames, EveryMoveReadsAndIsWrittenBackAsRecorded) {
    const std::vector<RecordedGame> games = AllRecordedGames();
    ASSERT_GT(games.size(), 1000u) << "the game files in data/pgn were not found";
    std::size_t moves = 0;
    for (const RecordedGame& game : games) {
        GuiPosition position;
        ASSERT_TRUE(ReadStart(game, position)) << GameName(game);
        for (const std::string& token : game.moves) {
            GuiMove move;
            if (IsNullMoveText(token)) {
                position.MakeMove(NullMove());
                ++moves;
                continue;
            }
            ASSERT_TRUE(ReadMoveText(position, token, move))
                << GameName(game) << ": " << token << " in " << WriteFen(position);
            std::string san = WriteSan(position, move, EnglishPieceLetters());
            position.MakeMove(move);
            san += CheckMark(position);
            const std::string recorded = WithoutGlyphs(token);
            if (san != recorded) {
                position.UnmakeMove(move);
                EXPECT_TRUE(AllowedDifference(position, move, san, recorded))
                    << GameName(game) << ": recorded " << recorded << ", written " << san;
                position.MakeMove(move);
            }
            ++moves;
        }
    }
    EXPECT_GT(moves, 50000u);
}

// Stockfish (Debian's package) as an independent peer: after every main line
// its FEN, its check state and its number of legal moves must equal ours.
// Stockfish names an en-passant square whenever a pawn could capture by
// geometry; we name it only when the capture is legal, so there ours may
// say "-" where the capture would expose the king.
struct FinalPosition {
    std::string fen;
    bool inCheck = false;
    std::size_t legalMoves = 0;
};

TEST(RealGames, FinalPositionsAgreeWithAnIndependentEngine) {
    const char* engine = "/usr/games/stockfish";
    if (!fs::exists(engine)) GTEST_SKIP() << "stockfish not installed";
    const std::vector<RecordedGame> games = AllRecordedGames();
    const test_support::TempDir scratch("velmora-chess");
    const fs::path script = scratch / "peer-commands.txt";
    std::vector<FinalPosition> ours;
    std::vector<GuiPosition> finals;
    {
        std::ofstream out(script);
        // "go perft" runs on the engine's search thread and races with the next
        // "position"; "ucinewgame" waits for it (a tiny hash keeps that cheap).
        out << "setoption name Hash value 1\n";
        for (const RecordedGame& game : games) {
            GuiPosition position;
            ASSERT_TRUE(ReadStart(game, position)) << GameName(game);
            out << "position " << (game.fen.empty() ? "startpos" : "fen " + game.fen) << " moves";
            for (const std::string& token : game.moves) {
                GuiMove move;
                if (IsNullMoveText(token)) {
                    // The peer takes no null moves: go on from the position after the pass.
                    position.MakeMove(NullMove());
                    out << "\nposition fen " << WriteFen(position) << " moves";
                    continue;
                }
                ASSERT_TRUE(ReadMoveText(position, token, move)) << GameName(game) << ": " << token;
                out << ' ' << CoordinateText(move);
                position.MakeMove(move);
            }
            out << "\nd\ngo perft 1\nucinewgame\n";
            ours.push_back({WriteFen(position), position.InCheck(), LegalMoves(position).size()});
            finals.push_back(position);
        }
        out << "quit\n";
    }
    const test_support::CommandRun peer =
        test_support::RunCommand(std::string(engine) + " < " + test_support::ShellQuote(script));
    ASSERT_EQ(peer.status, 0);
    // "d" answers on the command thread and "go perft" on the search thread,
    // so their lines may interleave; each kind stays in game order by itself.
    std::vector<FinalPosition> theirs;
    std::size_t perftAnswers = 0;
    for (std::string line : test_support::Lines(peer.out)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("Fen: ", 0) == 0) theirs.push_back({line.substr(5)});
        if (line.rfind("Checkers:", 0) == 0 && !theirs.empty())
            theirs.back().inCheck = line.find_first_not_of(' ', 9) != std::string::npos;
        if (line.rfind("Nodes searched: ", 0) == 0) {
            if (perftAnswers >= theirs.size()) theirs.resize(perftAnswers + 1);
            theirs[perftAnswers++].legalMoves = std::stoul(line.substr(16));
        }
    }
    ASSERT_EQ(theirs.size(), ours.size());
    ASSERT_EQ(perftAnswers, ours.size());
    std::size_t mates = 0;
    for (std::size_t g = 0; g < ours.size(); ++g) {
        const std::string name = GameName(games[g]);
        EXPECT_EQ(ours[g].inCheck, theirs[g].inCheck) << name;
        EXPECT_EQ(ours[g].legalMoves, theirs[g].legalMoves) << name << " " << ours[g].fen;
        if (ours[g].inCheck && ours[g].legalMoves == 0) ++mates;
        if (ours[g].fen == theirs[g].fen) continue;
        // Only the en-passant field may differ, and only for an illegal capture.
        auto fields = [](const std::string& fen) {
            std::vector<std::string> out;
            std::istringstream in(fen);
            for (std::string f; in >> f;) out.push_back(f);
            return out;
        };
        const auto a = fields(ours[g].fen), b = fields(theirs[g].fen);
        ASSERT_EQ(a.size(), 6u) << name;
        ASSERT_EQ(b.size(), 6u) << name;
        for (int f : {0, 1, 2, 4, 5}) EXPECT_EQ(a[f], b[f]) << name;
        EXPECT_EQ(a[3], "-") << name;
        const Square target = Sq(b[3]);
        const Square pawnAt = target + (finals[g].whiteToMove ? -16 : 16);
        for (Square from : {pawnAt - 1, pawnAt + 1}) {
            if (OnBoard(from) && RankOf(from) == RankOf(pawnAt)) {
                EXPECT_FALSE(finals[g].IsLegalMove(from, target)) << name;
            }
        }
    }
    EXPECT_GT(mates, 10u) << "the files end in many mates; none found means the check test is off";
}

}  // namespace
}  // namespace velmora::chess::testing
