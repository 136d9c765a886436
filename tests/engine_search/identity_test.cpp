// The search is a fixed function of the position and the options: at a fixed
// depth the node count, the best move and the score below were recorded from
// the engine before its speed work, and any change that only makes the engine
// faster must leave them exactly as they are. A change that alters the search
// on purpose updates the table (and says so).
#include <gtest/gtest.h>

#include <string>

#include "search/driver.h"
#include "search_fixture.h"

namespace {

struct Recorded {
    const char* name;
    const char* fen;
    const char* options;  // "name=value" pairs separated by ';', empty for the defaults
    int depth;
    uint64_t nodes;
    const char* bestMove;
    int32_t hostScore;  // as the host sees it (mates shifted)
};

constexpr Recorded kRecorded[] = {
    {"start position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "", 7, 21096,
     "d2d4", 34},
    {"mate in two", "1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - - 0 1", "", 6, 21250, "d6d1",
     32762},
    {"closed middlegame", "2q1rr1k/3bbnnp/p2p1pp1/2pPp3/PpP1P1P1/1P2BNNP/2BQ1PRK/7R b - - 0 1", "",
     6, 51134, "c8d8", -50},
    {"open middlegame", "r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w - - 0 1", "", 6,
     89126, "a2a4", 90},
    {"solid style", "1nk1r1r1/pp2n1pp/4p3/q2pPp1N/b1pP1P2/B1P2R2/2P1B1PP/R2Q2K1 w - - 0 1",
     "Style=Solid;Combinations=None", 6, 35835, "a3b4", 113},
    {"full pruning", "3rr1k1/pp3pp1/1qn2np1/8/3p4/PP1R1P2/2P1NQPP/R1B3K1 b - - 0 1",
     "Forward Pruning=5;Selectivity=-3;Knowledge=150", 6, 35921, "b6c5", 144},
    {"rook endgame", "2r3k1/pppR1pp1/4p3/4P1P1/5P2/1P4K1/P1P5/8 w - - 0 1", "", 9, 258217, "g3g4",
     107},
    {"pawn endgame", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "", 9, 106072, "b4f4", 93},
    {"promotions", "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", "", 7, 54125, "g2h1q", 1249},
};

class SearchIdentity : public SearchTest, public ::testing::WithParamInterface<Recorded> {};

TEST_P(SearchIdentity, NodesBestMoveAndScoreAtAFixedDepthAreTheRecordedOnes) {
    const Recorded& r = GetParam();
    const std::string options = r.options;
    for (size_t start = 0; start < options.size();) {
        size_t end = options.find(';', start);
        if (end == std::string::npos) end = options.size();
        const std::string pair = options.substr(start, end - start);
        const size_t eq = pair.find('=');
        QuellarSetParam(pair.substr(0, eq).c_str(), pair.substr(eq + 1).c_str());
        start = end + 1;
    }
    Analyse(r.fen, "depth " + std::to_string(r.depth));
    const auto lines = searchLog.Lines();
    ASSERT_FALSE(lines.empty()) << r.name;
    EXPECT_EQ(gDriverStatistics.nodes, r.nodes) << r.name;
    EXPECT_EQ(FirstMove(lines.back().text), r.bestMove) << r.name;
    EXPECT_EQ(lines.back().score, r.hostScore) << r.name;
}

INSTANTIATE_TEST_SUITE_P(Recorded, SearchIdentity, ::testing::ValuesIn(kRecorded),
                         [](const auto& info) { return std::to_string(info.index); });

}  // namespace
