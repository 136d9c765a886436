/*
 * Counts the paths under each root move twice, once with the engine's own generator and once with
 * an external engine, and compares the two maps. PeerPositions supplies FENs from the tactical
 * suite and from seeded random games; ComparePeerDivide sends them all to one peer process, then
 * computes our side one position at a time and pairs the answers by index. Both maps are keyed by
 * the coordinate text of the move, so the two spellings must agree, promotion letters included.
 * The random games overwrite the global gamePosition.
 */
#include "peer_perft.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "board/movegen.h"
#include "board/perft.h"
#include "board_fixture.h"

namespace {

const char* kPeer = "/usr/games/stockfish";

using Divide = std::map<std::string, uint64_t>;

// The map travels through PerftDivide as a void pointer because the callback is a plain function
// and the lambda cannot capture.
Divide OurDivide(const std::string& fen, int depth) {
    BoardFixture f;
    f.Load(fen);
    Divide d;
    PerftDivide(
        *f.ctx, f.root, depth,
        [](void* user, Move m, uint64_t n) { (*static_cast<Divide*>(user))[Text(m)] = n; }, &d);
    return d;
}

// One peer run for all positions; its answer lists "move: count" lines and
// ends each position with "Nodes searched".
std::vector<Divide> PeerDivide(const std::vector<std::string>& fens, int depth) {
    char path[] = "/tmp/velmora-peer-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return {};
    {
        std::ostringstream script;
        for (const auto& fen : fens)
            script << "position fen " << fen << "\ngo perft " << depth << "\n";
        script << "quit\n";
        std::string text = script.str();
        // A short write counts as failure too; the empty result then trips the size check in
        // ComparePeerDivide.
        if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            close(fd);
            return {};
        }
        close(fd);
    }
    std::string command = std::string(kPeer) + " < " + path + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::vector<Divide> results;
    if (pipe) {
        Divide current;
        char line[256];
        while (std::fgets(line, sizeof line, pipe)) {
            std::string s(line);
            if (s.rfind("Nodes searched", 0) == 0) {
                // Pushed even when empty, so that results[i] stays the answer to fens[i] for a
                // position without moves.
                results.push_back(current);
                current.clear();
                continue;
            }
            size_t colon = s.find(':');
            // Four letters before the colon for "e2e4: 20", five for a promotion such as "e7e8q:
            // 1"; a line without a colon gives npos and is passed over.
            if (colon == 4 || colon == 5) {
                std::string move = s.substr(0, colon);
                bool coordinate =
                    move[0] >= 'a' && move[0] <= 'h' && move[1] >= '1' && move[1] <= '8';
                if (coordinate) current[move] = std::stoull(s.substr(colon + 1));
            }
        }
        pclose(pipe);
    }
    unlink(path);
    return results;
}

// A differing count prints as "e2e4 20/19", ours before the slash and the peer's after it.
std::string Describe(const Divide& ours, const Divide& theirs) {
    std::ostringstream out;
    for (const auto& [m, n] : ours) {
        auto it = theirs.find(m);
        if (it == theirs.end())
            out << " extra " << m;
        else if (it->second != n)
            out << " " << m << " " << n << "/" << it->second;
    }
    for (const auto& [m, n] : theirs)
        if (!ours.count(m)) out << " missing " << m;
    return out.str();
}

}  // namespace

bool PeerAvailable() {
    return access(kPeer, X_OK) == 0;
}

std::vector<std::string> PeerPositions() {
    std::vector<std::string> fens;
    std::ifstream in(std::string(VELMORA_DATA) + "/epd/wac.epd");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string w, fen;
        // Only the first four EPD fields (board, side, castling, en passant) are kept; the
        // operations after them are not FEN.
        for (int i = 0; i < 4 && words >> w; ++i) fen += (i ? " " : "") + w;
        if (!fen.empty()) fens.push_back(fen);
    }
    // Seeded random games; positions along the way, including the end ones.
    std::mt19937 random(20261218);
    for (int game = 0; game < 40; ++game) {
        BoardFixture f;
        f.Load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
        for (int ply = 0; ply < 160; ++ply) {
            Move moves[256];
            int n = GenerateLegalMoves(*f.ctx, f.root, moves, 256);
            if (n == 0) break;
            // Prefer pawn moves now and then so that games reach promotions.
            Move m = moves[random() % n];
            // The condition draws anew at each step, so move 0 is looked at in one case of three,
            // move 1 in one of nine; the last pawn move seen wins.
            for (int i = 0; i < n && random() % 3 == 0; ++i)
                if (KindOf(MovePiece(moves[i])) == kPawn) m = moves[i];
            // Play it through the game-position code and go on from its FEN,
            // which also carries the en-passant square after a double step.
            std::copy(f.board, f.board + kBoardBytes, gamePosition.board);
            gamePosition.side = f.side;
            gamePosition.flags = f.flags;
            ResetHistory(gamePosition.board, gamePosition.side, gamePosition.flags);
            PlayGameMove(m);
            char fen[100];
            PositionToFen(gamePosition.board, gamePosition.side, gamePosition.flags, fen,
                          sizeof fen);
            // Plies 8, 17, 26 and so on: at most 17 positions a game, and the odd step alternates
            // the side to move.
            if (ply % 9 == 8) fens.push_back(fen);
            f.Load(fen);
        }
    }
    return fens;
}

void ComparePeerDivide(const std::vector<std::string>& fens, int depth) {
    std::vector<Divide> theirs = PeerDivide(fens, depth);
    // The assertion returns here, which keeps theirs[i] below within range.
    ASSERT_EQ(theirs.size(), fens.size()) << "the peer did not answer every position";
    for (size_t i = 0; i < fens.size(); ++i) {
        Divide ours = OurDivide(fens[i], depth);
        EXPECT_EQ(ours, theirs[i]) << fens[i] << ":" << Describe(ours, theirs[i]);
    }
}
