// Runs the built velmora-uci through pipes and inspects the shared library.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "info_text.h"
#include "interface/engine_params.h"
#include "support/command.h"
#include "support/perft_suite.h"
#include "support/uci_process.h"

namespace {

using velmora::test_support::UciProcess;

// Splits on whitespace, so leading blanks and runs of blanks give no empty words, and a blank line
// gives an empty vector. Callers therefore check the size before they index.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// What one "go perft" printed: the count behind each root move, keyed by the move's text, and the
// total as the program itself stated it. The two are kept apart so that a test can add up the
// first and compare it with the second. The map is sorted by move text, so the order in which a
// program prints its moves does not matter.
struct PerftResult {
    std::map<std::string, uint64_t> perMove;
    uint64_t total = 0;
};

// Sets the position, asks for the count and parses the reply up to the line with the total. It
// relies on output of the form "e2e4: 20" and "Nodes searched: 400", which lets the same function
// drive both the tool and the peer engine.
PerftResult RunPerft(UciProcess& uci, const std::string& position, int depth) {
    uci.Send(position);
    uci.Send("go perft " + std::to_string(depth));
    PerftResult result;
    // Only a hang fails here: a sanitizer build on a loaded machine takes
    // tens of seconds for the deeper counts.
    for (const std::string& line : uci.ReadUntil("Nodes searched:", 300000)) {
        size_t colon = line.find(": ");
        // The total line contains ": " as well, so it has to be recognised first or it would be
        // stored as a root move. The prefix is 16 characters long, so substr(16) starts at the
        // number.
        if (line.rfind("Nodes searched: ", 0) == 0) {
            result.total = std::stoull(line.substr(16));
        } else if (colon != std::string::npos) {
            // std::stoull throws when no number follows the colon, so another kind of line
            // containing ": " would fail the test instead of being passed over.
            result.perMove[line.substr(0, colon)] = std::stoull(line.substr(colon + 2));
        }
    }
    return result;
}

TEST(VelmoraUci, IdentifiesItselfAndListsEveryEngineOption) {
    UciProcess uci;
    uci.Send("uci");
    std::vector<std::string> lines = uci.ReadUntil("uciok");
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "id name Quellar Rel");
    EXPECT_EQ(lines[1].rfind("id author ", 0), 0u);

    std::set<std::string> listed;
    for (const std::string& line : lines) {
        if (line.rfind("option name ", 0) != 0) continue;
        size_t typeAt = line.find(" type ");
        ASSERT_NE(typeAt, std::string::npos) << line;
        // Option names may contain spaces, so the name is cut out between the 12 characters of
        // "option name " and " type ", not taken as one word. For "option name Clear Hash type
        // button" typeAt is 22, and the 10 characters from 12 on are "Clear Hash".
        const std::string name = line.substr(12, typeAt - 12);
        const std::vector<std::string> rest = Words(line.substr(typeAt));
        const EngineOption* option = FindEngineOption(name);
        ASSERT_NE(option, nullptr) << "not an engine option: " << name;
        listed.insert(name);
        std::map<std::string, std::string> fields;
        std::vector<std::string> vars;
        // The rest is read as pairs of keyword and value, starting with "type". This holds only
        // while each value is a single word: a value of two words would shift the pairs after it.
        // "var" repeats for a combo, so its values go to a vector in order, where the map would
        // keep just the last one.
        for (size_t i = 0; i + 1 < rest.size(); i += 2) {
            if (rest[i] == "var")
                vars.push_back(rest[i + 1]);
            else
                fields[rest[i]] = rest[i + 1];
        }
        switch (option->kind) {
            case OptionKind::Check:
                EXPECT_EQ(fields["type"], "check") << name;
                EXPECT_EQ(fields["default"], option->defaultValue ? "true" : "false") << name;
                break;
            case OptionKind::Spin:
                EXPECT_EQ(fields["type"], "spin") << name;
                EXPECT_EQ(fields["default"], std::to_string(option->defaultValue)) << name;
                EXPECT_EQ(fields["min"], std::to_string(option->minValue)) << name;
                EXPECT_EQ(fields["max"], std::to_string(option->maxValue)) << name;
                break;
            case OptionKind::Combo:
                EXPECT_EQ(fields["type"], "combo") << name;
                // The default of a combo is an index into its words, while the host is shown the
                // word itself. The offered values must also come in the order of the engine's
                // list.
                EXPECT_EQ(fields["default"], option->words[option->defaultValue]) << name;
                EXPECT_EQ(vars,
                          std::vector<std::string>(option->words.begin(), option->words.end()))
                    << name;
                break;
            case OptionKind::Button:
                EXPECT_EQ(fields["type"], "button") << name;
                break;
            case OptionKind::HashMegabytes:
                EXPECT_EQ(fields["type"], "spin");
                // The limits of this kind are divided by 1024 before they are compared, while the
                // kilobyte option below shows its limits as they are. For both kinds the default
                // is left unchecked.
                EXPECT_EQ(fields["min"], std::to_string(option->minValue / 1024));
                EXPECT_EQ(fields["max"], std::to_string(option->maxValue / 1024));
                break;
            case OptionKind::HashKilobytes:
                EXPECT_EQ(fields["type"], "spin");
                EXPECT_EQ(fields["min"], std::to_string(option->minValue));
                EXPECT_EQ(fields["max"], std::to_string(option->maxValue));
                break;
        }
    }
    // The names were looked up one by one above, so equal sizes mean that no engine option was
    // left out. A name listed twice counts once in the set.
    EXPECT_EQ(listed.size(), EngineOptions().size());
    uci.Send("isready");
    EXPECT_EQ(uci.ReadUntil("readyok").back(), "readyok");
    uci.Send("quit");
    EXPECT_EQ(uci.Wait(), 0);
}

// Every position of the reference file, at the depths that stay quick here.
TEST(VelmoraUci, PerftAgreesWithTheReferenceCounts) {
    const auto suite = velmora::test_support::ReadPerftSuite();
    ASSERT_FALSE(suite.empty()) << "missing perft.epd";
    UciProcess uci;
    int checked = 0;
    for (const auto& line : suite) {
        const std::string& fen = line.fen;
        for (size_t d = 1; d <= line.counts.size(); ++d) {
            const uint64_t expected = line.counts[d - 1];
            // Skips a single depth, not the rest of the line. counts[d - 1] holds the expected
            // nodes at depth d.
            if (expected > 2000000) continue;
            const int depth = static_cast<int>(d);
            PerftResult r = RunPerft(uci, "position fen " + fen, depth);
            EXPECT_EQ(r.total, expected) << fen << " depth " << depth;
            uint64_t sum = 0;
            for (const auto& [move, count] : r.perMove) sum += count;
            // The counts behind the root moves must add up to the stated total, so an error in the
            // split shows even where the total is right.
            EXPECT_EQ(sum, r.total) << fen;
            ++checked;
        }
    }
    // Keeps the test from passing when the limit above leaves next to nothing to compare.
    EXPECT_GT(checked, 10);
    uci.Send("quit");
    EXPECT_EQ(uci.Wait(), 0);
}

TEST(VelmoraUci, PerftFollowsPositionMovesAndListsRootMoves) {
    UciProcess uci;
    PerftResult start = RunPerft(uci, "position startpos", 1);
    // 16 pawn moves and 4 knight moves. The size is checked before the next line because
    // operator[] would insert a missing move with a count of 0.
    EXPECT_EQ(start.perMove.size(), 20u);
    EXPECT_EQ(start.perMove["e2e4"], 1u);
    // After 1. e4 d5 2. e5 f5 White can take en passant on f6.
    PerftResult ep = RunPerft(uci, "position startpos moves e2e4 d7d5 e4e5 f7f5", 1);
    EXPECT_EQ(ep.perMove.count("e5f6"), 1u);
    // At depth 1 the total is the number of legal moves: 16 by pawns, en passant included, 5 by
    // knights, 5 by the bishop, 4 by the queen and 1 by the king.
    EXPECT_EQ(ep.total, 31u);
    PerftResult fen = RunPerft(
        uci, "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 moves e2e4", 2);
    EXPECT_EQ(fen.total, 600u);
    uci.Send("quit");
    EXPECT_EQ(uci.Wait(), 0);
}

// Positions reached by random games, checked move by move against another
// program's generator (Debian's stockfish, when it is installed).
TEST(VelmoraUci, PerftAgreesWithAnIndependentEngineOnRandomPositions) {
    const char* kPeer = "/usr/games/stockfish";
    if (access(kPeer, X_OK) != 0) GTEST_SKIP() << "no stockfish to compare with";
    UciProcess uci;
    UciProcess peer(kPeer, UciProcess::EngineDir::kBesideProgram);
    // The handshake reads the peer's start-up lines up to "uciok", so that RunPerft does not meet
    // them when it parses the first count.
    peer.Send("uci");
    peer.ReadUntil("uciok");
    // A fixed seed, and moves picked from a sorted map, give the same games on each run as long as
    // the move lists stay the same.
    std::mt19937 random(20261218);
    const std::vector<std::string> starts = {
        "startpos", "fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "fen r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"};
    int compared = 0;
    for (int game = 0; game < 24; ++game) {
        std::string position = "position " + starts[game % starts.size()] + " moves";
        for (int ply = 0; ply < 60; ++ply) {
            // Depth 1 is enough to list the moves to pick from. On plies 5, 11 and so on up to 59
            // the count goes to depth 3 and is compared with the peer, at most 10 times a game.
            PerftResult own = RunPerft(uci, position, ply % 6 == 5 ? 3 : 1);
            if (ply % 6 == 5) {
                PerftResult other = RunPerft(peer, position, 3);
                EXPECT_EQ(own.perMove, other.perMove) << position;
                EXPECT_EQ(own.total, other.total) << position;
                ++compared;
            }
            // Mate or stalemate: there is no move to pick, and the remainder by zero below would
            // be undefined. The comparison comes first, so a game that ends on a compared ply is
            // still checked there.
            if (own.perMove.empty()) break;
            auto pick = own.perMove.begin();
            std::advance(pick, random() % own.perMove.size());
            position += " " + pick->first;
        }
    }
    // 24 games of 10 comparisons would give 240; the lower bound leaves room for games that end
    // early.
    EXPECT_GT(compared, 100);
    peer.Send("quit");
    uci.Send("quit");
    EXPECT_EQ(uci.Wait(), 0);
}

TEST(VelmoraUci, SearchesAnswerWithBestmoveAndStayResponsive) {
    UciProcess uci;
    uci.Send("position startpos moves e2e4");
    uci.Send("go depth 1");
    std::vector<std::string> words = Words(uci.ReadUntil("bestmove").back());
    ASSERT_GE(words.size(), 2u);
    EXPECT_EQ(words[1].size(), 4u);

    // An infinite search ends on "stop"; isready is answered meanwhile.
    uci.Send("go infinite");
    // Sent before "stop", so the answer has to come while the search has no reason of its own to
    // end.
    uci.Send("isready");
    uci.ReadUntil("readyok");
    uci.Send("stop");
    EXPECT_EQ(Words(uci.ReadUntil("bestmove").back()).size() >= 2, true);

    // A ponder search ends on "ponderhit" at a fixed time, or on "stop".
    uci.Send("go ponder movetime 100");
    uci.Send("ponderhit");
    uci.ReadUntil("bestmove");
    uci.Send("go ponder wtime 1000 btime 1000");
    uci.Send("stop");
    uci.ReadUntil("bestmove");
    // "quit" during a search ends the program.
    uci.Send("go infinite");
    uci.Send("quit");
    EXPECT_EQ(uci.Wait(), 0);
}

TEST(UciText, ScoresAndBestMove) {
    // The expected mates fit a distance of 32767 minus the absolute score in plies, rounded up to
    // whole moves: 32764 is 3 plies, so "mate 2", and 32469 is 298 plies, so "mate 149". One point
    // further, 32468 is an ordinary score again. The negative side mirrors this.
    struct Case {
        int32_t host;
        const char* uci;
    } cases[] = {{32766, "mate 1"},   {32765, "mate 1"},    {32764, "mate 2"}, {32469, "mate 149"},
                 {32468, "cp 32468"}, {0, "cp 0"},          {-57, "cp -57"},   {-32765, "mate -1"},
                 {-32764, "mate -2"}, {-32468, "cp -32468"}};
    for (const Case& c : cases) EXPECT_EQ(UciScore(c.host), c.uci) << c.host;
    // Only the first two moves of the line are used, the second as the move to ponder on. With one
    // move the ponder part is dropped, and an empty line gives the null move "0000".
    EXPECT_EQ(BestMoveLine("e2e4 e7e5 g1f3"), "bestmove e2e4 ponder e7e5");
    EXPECT_EQ(BestMoveLine("e7e8q"), "bestmove e7e8q");
    EXPECT_EQ(BestMoveLine(""), "bestmove 0000");
    EXPECT_EQ(BestMoveLine("0000"), "bestmove 0000");
}

// Field values of an info line by keyword; "pv" takes the rest of the line.
std::map<std::string, std::string> InfoFields(const std::string& line) {
    std::map<std::string, std::string> fields;
    std::vector<std::string> w = Words(line);
    for (size_t i = 1; i < w.size(); ++i) {
        if (w[i] == "pv") {
            std::string rest;
            for (size_t j = i + 1; j < w.size(); ++j) rest += (rest.empty() ? "" : " ") + w[j];
            fields["pv"] = rest;
            break;
        }
        // A score has two words after its keyword, such as "cp 31", and they are stored together.
        // The other keywords before "pv" are taken to have exactly one value each; a keyword
        // without one would shift the pairs behind it.
        if (w[i] == "score" && i + 2 < w.size()) {
            fields["score"] = w[i + 1] + " " + w[i + 2];
            i += 2;
        } else if (i + 1 < w.size()) {
            fields[w[i]] = w[i + 1];
            ++i;
        }
    }
    return fields;
}

TEST(VelmoraUci, InfoLinesCarryTheSearchFiguresAndLegalMoves) {
    UciProcess uci;
    const std::string position = "position startpos moves d2d4 g8f6 c2c4";
    std::set<std::string> legal;
    for (const auto& [move, count] : RunPerft(uci, position, 1).perMove) legal.insert(move);
    // Black has 14 pawn moves, 2 with the b8 knight, 5 with the f6 knight and 1 with the rook. The
    // set is the yardstick for the moves checked below, so it must be right first.
    ASSERT_EQ(legal.size(), 22u);
    uci.Send(position);
    uci.Send("go depth 5");
    std::vector<std::string> lines = uci.ReadUntil("bestmove");
    int principal = 0, currMoves = 0;
    for (const std::string& line : lines) {
        if (line.rfind("info ", 0) != 0) continue;
        auto f = InfoFields(line);
        // Lines about the move being searched are checked for their own two fields and left out of
        // the principal count, since the fields required below are those of a line with a score.
        if (f.count("currmove")) {
            ++currMoves;
            EXPECT_TRUE(legal.count(f["currmove"])) << line;
            EXPECT_GE(std::stoi(f["currmovenumber"]), 1) << line;
            continue;
        }
        ++principal;
        for (const char* key : {"depth", "seldepth", "score", "nodes", "nps", "time", "pv"})
            EXPECT_TRUE(f.count(key)) << key << " missing in: " << line;
        EXPECT_GE(std::stoi(f["seldepth"]), std::stoi(f["depth"])) << line;
        EXPECT_EQ(f["score"].rfind("cp ", 0), 0u) << line;
        EXPECT_TRUE(legal.count(FirstWord(f["pv"]))) << line;
    }
    // At least one full line for each of the five depths asked for. Together with the next check
    // it makes sure that the tests inside the loop really ran on both kinds of line.
    EXPECT_GE(principal, 5);
    EXPECT_GT(currMoves, 0);
    std::vector<std::string> best = Words(lines.back());
    ASSERT_GE(best.size(), 2u);
    EXPECT_TRUE(legal.count(best[1])) << lines.back();
    uci.Send("quit");
    EXPECT_EQ(uci.Wait(), 0);
}

// A mate in one is 29999 inside the engine, 32766 at the exports and "mate 1"
// for the host.
TEST(VelmoraUci, AMateInOneIsReportedAsMate) {
    UciProcess uci;
    uci.Send("position fen 6k1/5ppp/8/8/8/8/5PPP/1R4K1 w - - 0 1");
    uci.Send("go depth 3");
    std::vector<std::string> lines = uci.ReadUntil("bestmove");
    ASSERT_GE(lines.size(), 2u);
    // The last info line is expected directly before "bestmove", hence the index size - 2 and the
    // size check above it.
    auto last = InfoFields(lines[lines.size() - 2]);
    EXPECT_EQ(last["score"], "mate 1");
    EXPECT_EQ(last["pv"], "b1b8");
    // The line ends with the mating move, so there is no reply to ponder on and no "ponder" part.
    EXPECT_EQ(lines.back(), "bestmove b1b8");
    uci.Send("quit");
    EXPECT_EQ(uci.Wait(), 0);
}

TEST(VelmoraUci, MultiPvRanksStayWithinTheCount) {
    UciProcess uci;
    uci.Send("setoption name MultiPV value 3");
    uci.Send("position startpos");
    uci.Send("go depth 4");
    std::set<std::string> ranks;
    for (const std::string& line : uci.ReadUntil("bestmove")) {
        auto f = InfoFields(line);
        if (line.rfind("info ", 0) != 0 || f.count("currmove")) continue;
        ASSERT_TRUE(f.count("multipv")) << line;
        ranks.insert(f["multipv"]);
    }
    // Rank 1 has to appear; ranks 2 and 3 may be absent, but no other rank is accepted.
    EXPECT_TRUE(ranks.count("1"));
    for (const std::string& r : ranks) EXPECT_TRUE(r == "1" || r == "2" || r == "3") << r;
    uci.Send("quit");
    EXPECT_EQ(uci.Wait(), 0);
}

// A "stop" right behind "go" may reach the engine before the search has
// started and cleared its stop word; the tool repeats it until the search ends.
TEST(VelmoraUci, StopRightAfterGoIsNotLost) {
    UciProcess uci;
    // Whether "stop" overtakes the start of the search depends on timing, so one round proves
    // little. A lost "stop" would leave the infinite search running, and the wait of 5000 would
    // run out.
    for (int i = 0; i < 25; ++i) {
        uci.Send("position startpos");
        uci.Send("go infinite");
        uci.Send("stop");
        std::vector<std::string> words = Words(uci.ReadUntil("bestmove", 5000).back());
        ASSERT_GE(words.size(), 2u) << "round " << i;
        EXPECT_EQ(words[1].size(), 4u);
    }
    // After "ponderhit" this search still has no time limit to end on, so the "stop" has to end
    // it.
    uci.Send("go ponder infinite");
    uci.Send("ponderhit");
    uci.Send("stop");
    uci.ReadUntil("bestmove", 5000);
    uci.Send("quit");
    EXPECT_EQ(uci.Wait(), 0);
}

TEST(EngineLibrary, ExportsExactlyTheEighteenFunctions) {
    const std::string command = "nm -D --defined-only " ENGINE_SHARED_LIBRARY " 2>/dev/null";
    const velmora::test_support::CommandRun nm = velmora::test_support::RunCommand(command);
    ASSERT_EQ(nm.status, 0);
    std::set<std::string> exported;
    for (const std::string& line : velmora::test_support::Lines(nm.out)) {
        std::vector<std::string> words = Words(line);
        // A defined symbol is printed as address, type letter and name; lines with fewer words are
        // no symbols and are skipped.
        if (words.size() < 3) continue;
        const std::string& type = words[1];
        // Text, data and read-only data symbols; weak C++ runtime inlines too.
        if (type == "T" || type == "D" || type == "B" || type == "R" || type == "W" ||
            type == "V" || type == "u" || type == "i")
            exported.insert(words[2]);
    }
    const std::set<std::string> expected = {"QuellarInit",         "QuellarQuit",
                                            "QuellarSetPosition",  "QuellarSetStartPosition",
                                            "QuellarEnterMove",    "QuellarSetTime",
                                            "QuellarSetInfinite",  "QuellarSetDepth",
                                            "QuellarSetBlitz",     "QuellarAnalyse",
                                            "QuellarStopAnalyse",  "QuellarPonderingOff",
                                            "QuellarNextBest",     "QuellarClearHashtable",
                                            "QuellarGetVersion",   "QuellarGetAuthor",
                                            "QuellarGetParamList", "QuellarSetParam"};
    // Comparing whole sets works in both directions: a function missing from the library fails,
    // and so does an additional symbol that has become visible. A new export must therefore be
    // added to the list above.
    EXPECT_EQ(exported, expected);
}

}  // namespace
