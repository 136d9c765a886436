// The alpha-beta search and the driver's results: mates, draws, the
// fifty-move rule, positions without a search, MultiPV.
#include <gtest/gtest.h>

#include <set>

#include "board/makemove.h"
#include "board/position.h"
#include "search/alphabeta.h"
#include "search/driver.h"
#include "search/search_entry.h"
#include "search_fixture.h"

namespace {

class AlphaBetaTest : public SearchTest {};

TEST_F(AlphaBetaTest, MateStalemateAndCheck) {
    struct Case {
        const char* fen;
        int32_t score;
    } cases[] = {
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", -kMateScore},  // mated at the root (ply 0)
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 0},            // stalemate
    };
    for (const Case& c : cases) {
        PlyRecord* root = PrepareRootFor(c.fen, 2);
        EXPECT_EQ(Search(searchContext, root, -kMateScore, kMateScore, 2, 1, 0), c.score) << c.fen;
    }
}

TEST_F(AlphaBetaTest, MateInOneScores29999InsideAnd32766AtTheHost) {
    Analyse("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "depth 3");
    const auto lines = searchLog.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(FirstMove(lines.back().text), "a1a8");
    EXPECT_EQ(lines.back().score, 32766);
    EXPECT_EQ(gDriverStatistics.rootScore, 29999);
}

// The start position reached three times: a knight move out repeats the
// position after it for the third time, which scores exactly 0.
TEST_F(AlphaBetaTest, RepetitionScoresZero) {
    const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    PlyRecord* root = PrepareRootFor(start, 3, "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8");
    root->currentMove = ParseMove("g1f3", searchContext.board, kWhite);
    PlyRecord* child = MakeMove(searchContext, root);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(Search(searchContext, child, -100, 100, 2, 1, 0), 0);
    UnmakeMove(searchContext, root);
    // A fresh move has a real score (the side to move is better off after e4).
    root->currentMove = ParseMove("e2e4", searchContext.board, kWhite);
    child = MakeMove(searchContext, root);
    EXPECT_NE(Search(searchContext, child, -100, 100, 2, 1, 0), 0);
    UnmakeMove(searchContext, root);
}

TEST_F(AlphaBetaTest, RepetitionCountsOnlyTheSameSideToMove) {
    PlyRecord* root = PrepareRootFor("4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 1);
    uint32_t* base = searchContext.keyStack;
    // Locks: X, Y, X (root). Four below the top is out of range: no repetition.
    base[0] = root->lock;
    base[1] = 12345;
    base[2] = root->lock;
    searchContext.keyStackTop = &base[2];
    root->repetitionBase = base;
    EXPECT_FALSE(Repetition(searchContext, root, root->lock, 1));
    // X, Y, Z, W, X: the same side to move four plies back.
    base[2] = 777;
    base[3] = 888;
    base[4] = root->lock;
    searchContext.keyStackTop = &base[4];
    EXPECT_TRUE(Repetition(searchContext, root, root->lock, 1));
    EXPECT_FALSE(Repetition(searchContext, root, root->lock, 2));
}

// At the fifty-move limit a side in check scores 0 when it has a legal move,
// and is still mated when it has none.
TEST_F(AlphaBetaTest, FiftyMoveLimitWithAndWithoutLegalMoves) {
    struct Case {
        const char* fen;
        int32_t score;
    } cases[] = {
        {"R6k/8/5K2/8/8/8/8/8 b - - 0 1", 0},             // in check, Kh7 escapes
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", -kMateScore},  // in check, mated
        {"7k/8/5K2/8/8/8/8/R7 b - - 0 1", 0},             // not in check
    };
    for (const Case& c : cases) {
        PlyRecord* root = PrepareRootFor(c.fen, 2);
        // 100 distinct positions since the last irreversible move, the root last.
        for (int i = 0; i < 100; ++i) searchContext.keyStack[i] = 0x1000u + i;
        searchContext.keyStack[99] = root->lock;
        searchContext.keyStackTop = &searchContext.keyStack[99];
        root->repetitionBase = searchContext.keyStack;
        EXPECT_EQ(Search(searchContext, root, -kMateScore, kMateScore, 2, 1, 0), c.score) << c.fen;
    }
}

TEST_F(AlphaBetaTest, HistoryCountersNeverWrap) {
    uint32_t counter = (1u << 29) - 1;
    // Below 2^29: one big step, held below the killers' score (2147483147)
    // and within the signed range that the move lists read.
    BumpHistory(counter, 31);
    EXPECT_EQ(counter, 2147483146u);
    BumpHistory(counter, 5);
    EXPECT_EQ(counter, 2147483146u);
    uint32_t small = 0;
    BumpHistory(small, 3);
    EXPECT_EQ(small, 8u);
}

class DriverTest : public SearchTest {};

TEST_F(DriverTest, NoSearchWithoutMatingMaterialOrLegalMoves) {
    for (const char* fen : {"8/8/8/4k3/8/8/8/4K1N1 w - - 0 1",    // K+N v K
                            "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",     // stalemate
                            "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1"}) {  // checkmate
        searchLog.Clear();
        Command("position fen " + std::string(fen));
        searchState = SearchState::Searching;
        const SearchOutcome outcome = RunSearchDriver();
        searchState = SearchState::Idle;
        EXPECT_EQ(outcome.bestMove, kNoMove) << fen;
        EXPECT_FALSE(gDriverStatistics.searched) << fen;
        // Through the exports: no line at all.
        Analyse(fen, "depth 5");
        EXPECT_TRUE(searchLog.Lines().empty()) << fen;
    }
}

// The game's own fifty-move count: at a halfmove clock of 99 the game goes on
// and the engine must move; at 100 it is drawn and nothing is searched.
TEST_F(DriverTest, FiftyMoveRuleOfTheGameAtTheRoot) {
    const char* cycle[4] = {"g1f3", "e8d8", "f3g1", "d8e8"};
    for (int plies : {99, 100}) {
        std::string moves;
        for (int i = 0; i < plies; ++i) moves += std::string(i ? " " : "") + cycle[i % 4];
        Command("position fen 4k3/8/8/8/8/8/4P3/4K1N1 w - - 0 1 moves " + moves);
        ASSERT_EQ(gamePosition.current, static_cast<size_t>(plies));
        searchState = SearchState::Searching;
        const SearchOutcome outcome = RunSearchDriver();
        searchState = SearchState::Idle;
        if (plies == 99) {
            EXPECT_NE(outcome.bestMove, kNoMove);
            EXPECT_TRUE(gDriverStatistics.searched);
        } else {
            EXPECT_EQ(outcome.bestMove, kNoMove);
            EXPECT_FALSE(gDriverStatistics.searched);
        }
    }
}

TEST_F(DriverTest, MultiPvReportsDistinctFirstMoves) {
    Analyse("startpos", "depth 4", 3);
    std::set<std::string> firstMoves;
    for (const auto& line : searchLog.Lines()) firstMoves.insert(FirstMove(line.text));
    EXPECT_GE(firstMoves.size(), 3u);
}

TEST_F(DriverTest, MultiPvAboveTheMoveCountIsClamped) {
    // One legal move and 20 lines asked: the search still ends with a best move.
    Analyse("k7/8/8/8/8/8/1q6/K7 w - - 0 1", "depth 3", 20);
    const auto lines = searchLog.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(FirstMove(lines.back().text), "a1b2");
}

TEST_F(DriverTest, SearchMovesRestrictTheRoot) {
    Analyse("startpos", "depth 3 searchmoves a2a3 h2h3");
    for (const auto& line : searchLog.Lines()) {
        const std::string m = FirstMove(line.text);
        EXPECT_TRUE(m == "a2a3" || m == "h2h3") << m;
    }
}

}  // namespace
