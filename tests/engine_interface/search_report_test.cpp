/*
 * The tests check how search results become host callbacks, as recorded in callbackLog. A reported
 * line starts with the root's current move and goes on with the best moves found in the main hash
 * table, until there is no usable move or the position repeats; the same report can also fill
 * pendingLearnRecord. StoreLine plants a line in the table, and ReportBest then has it reported
 * for depth 6. In callbackLog.order, 1 stands for nodes, 2 for depth, 3 for the current move and 4
 * for a line.
 */
#include "interface/search_report.h"

#include "board/makemove.h"
#include "board/position.h"
#include "engine_fixture.h"
#include "interface/engine_params.h"
#include "interface/learning_seam.h"
#include "search/hash_tables.h"

namespace {

class SearchReportTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Command("position startpos");
        ClearPrincipalVariation();
        // A non-zero key marks a ply as reached, so keys left from an earlier search would raise
        // the selective depth.
        for (PlyRecord& p : searchContext.plies) p.key = 0;
    }
    PlyRecord* Root() { return &searchContext.plies[0]; }
    Move Parse(const char* text, const PlyRecord* ply) {
        Move m = ParseMove(text, searchContext.board, ply->side);
        EXPECT_NE(m, kNoMove) << text;
        return m;
    }
    // Stores the moves as the table's best moves along the line from the root.
    void StoreLine(const std::vector<const char*>& moves) {
        PlyRecord* ply = Root();
        std::vector<PlyRecord*> made;
        // The first move is set at the root but not stored in the table; reports take it from
        // here. Each later move is stored under the position it is played from, and the last one
        // is stored without being made.
        ply->currentMove = Parse(moves[0], ply);
        for (size_t i = 1; i < moves.size(); ++i) {
            PlyRecord* next = MakeMove(searchContext, ply);
            ASSERT_NE(next, nullptr) << moves[i - 1];
            made.push_back(ply);
            next->currentMove = Parse(moves[i], next);
            StoreMain(next->side, next->key, next->lock, next->currentMove, 0, 0, 5, 0, next->ply);
            ply = next;
        }
        for (auto it = made.rbegin(); it != made.rend(); ++it) UnmakeMove(searchContext, *it);
    }
    void ReportBest(const char* best, int score, BoundCode bound = kBoundExact, int number = 1) {
        Root()->currentMove = Parse(best, Root());
        ReportLine(searchContext, 6, number, 0, score, bound);
    }
};

// The shift starts strictly beyond 29000 on either side: 29001 becomes 31768 while 29000 stays,
// and -29998 becomes -32765.
TEST(ScoreForHost, MatesAreShiftedBy2767) {
    struct Case {
        int score, host;
    } cases[] = {{29999, 32766},   {29001, 31768},   {29000, 29000},   {0, 0},
                 {-29000, -29000}, {-29001, -31768}, {-29998, -32765}, {-150, -150}};
    for (const Case& c : cases) EXPECT_EQ(ScoreForHost(c.score), c.host) << c.score;
}

TEST(FinalMoveText, BestMoveWithOptionalPonderMove) {
    const Move e2e4 = MakeMoveWord(13, 29, kWhitePawn);
    const Move e7e5 = MakeMoveWord(53, 37, kBlackPawn);
    EXPECT_EQ(FinalMoveText(kNoMove, kNoMove), "0000");
    EXPECT_EQ(FinalMoveText(e2e4, kNoMove), "e2e4");
    EXPECT_EQ(FinalMoveText(e2e4, e7e5), "e2e4 e7e5");
}

TEST_F(SearchReportTest, TheLineIsReadFromTheTable) {
    StoreLine({"e2e4", "e7e5", "g1f3", "b8c6"});
    // Larger than 32 bits can hold: a count cut to 32 bits would arrive as 5.
    searchContext.nodes = 0x100000005ull;
    ReportBest("e2e4", 29995);
    ASSERT_EQ(callbackLog.lines.size(), 1u);
    EXPECT_EQ(callbackLog.lines[0].text, "e2e4 e7e5 g1f3 b8c6");
    EXPECT_EQ(callbackLog.lines[0].score, 32762);
    EXPECT_EQ(callbackLog.order, (std::vector<int>{2, 1, 4}));
    EXPECT_EQ(callbackLog.depths[0].first, 6);
    EXPECT_EQ(callbackLog.nodes[0], 0x100000005ull);
    EXPECT_TRUE(linesSent);
    EXPECT_EQ(principalVariation[0], Parse("e2e4", Root()));
    EXPECT_NE(principalVariation[3], kNoMove);
    EXPECT_EQ(principalVariation[4], kNoMove);
    // The walk leaves the context as it found it.
    EXPECT_EQ(searchContext.board[13], kWhitePawn);  // e2
    EXPECT_EQ(searchContext.keyStackTop, searchContext.keyStack);
}

TEST_F(SearchReportTest, NoNodesNoNodeReport) {
    searchContext.nodes = 0;
    ReportBest("d2d4", -40, kBoundUpper);
    // No 1 in the order: with no nodes counted the node callback is left out, while depth and line
    // are still sent.
    EXPECT_EQ(callbackLog.order, (std::vector<int>{2, 4}));
    EXPECT_EQ(callbackLog.lines[0].text, "d2d4");
    EXPECT_EQ(callbackLog.lines[0].score, -40);
}

// The fifth stored move belongs to the position after four plies, which is the start position
// again, so from there the walk meets the same entries a second time.
TEST_F(SearchReportTest, ARepeatedPositionEndsTheLine) {
    // The table leads round in a circle of knight moves.
    StoreLine({"g1f3", "g8f6", "f3g1", "f6g8", "g1f3"});
    ReportBest("g1f3", 0);
    ASSERT_EQ(callbackLog.lines.size(), 1u);
    const std::string& line = callbackLog.lines[0].text;
    // The start position occurs a third time after eight moves; the walk does
    // not go on from there (it would run on to ply 28 otherwise).
    EXPECT_EQ(line, "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3");
}

TEST_F(SearchReportTest, AnImplausibleTableMoveEndsTheLine) {
    StoreLine({"e2e4", "e7e5"});
    // StoreLine left e2e4 as the root's current move, so this makes it again and reaches the
    // position whose entry e7e5 is to be replaced.
    PlyRecord* child = MakeMove(searchContext, Root());
    ASSERT_NE(child, nullptr);
    // A black move from an empty square.
    StoreMain(child->side, child->key, child->lock, MakeMoveWord(kE8 - 16, kE8 - 24, kBlackQueen),
              0, 0, 5, 0, 1);
    UnmakeMove(searchContext, Root());
    ReportBest("e2e4", 10);
    EXPECT_EQ(callbackLog.lines[0].text, "e2e4");
}

TEST_F(SearchReportTest, TheOldSecondMoveSurvivesForTheSameBestMove) {
    StoreLine({"e2e4", "c7c5"});
    ReportBest("e2e4", 20);
    // With the table empty, c7c5 can only come from the line saved by the first report. It is kept
    // while the best move stays the same and dropped when d2d4 takes over.
    ClearMainTable();
    ReportBest("e2e4", 25);
    EXPECT_EQ(callbackLog.lines[1].text, "e2e4 c7c5");
    ReportBest("d2d4", 30);
    EXPECT_EQ(callbackLog.lines[2].text, "d2d4");
    EXPECT_EQ(principalVariation[1], kNoMove);
}

TEST_F(SearchReportTest, OnlyTheFirstThreadReportsAndEndOfIterationOnlyLearns) {
    searchContext.threadNumber = 1;
    ReportBest("e2e4", 20);
    ReportCurrentMove(searchContext, 6, 1, 20, Parse("e2e4", Root()));
    searchContext.threadNumber = 0;
    EXPECT_TRUE(callbackLog.order.empty());

    engineParams.positionLearning = true;
    pendingLearnRecord = {};
    ReportBest("e2e4", 33, kBoundExact, kEndOfIterationReport);
    EXPECT_TRUE(callbackLog.order.empty());
    EXPECT_EQ(pendingLearnRecord.move, Parse("e2e4", Root()));
    EXPECT_EQ(pendingLearnRecord.score, 33);
    EXPECT_EQ(pendingLearnRecord.depth, 6);
    EXPECT_EQ(pendingLearnRecord.flags, 0);

    ReportBest("d2d4", 50, kBoundLower);
    EXPECT_EQ(pendingLearnRecord.move, Parse("d2d4", Root()));
    // 128 marks a score that is only a lower bound; the exact score above gave 0.
    EXPECT_EQ(pendingLearnRecord.flags, 128);
    ReportBest("g1f3", -70, kBoundUpper);  // a fail low records nothing
    EXPECT_EQ(pendingLearnRecord.move, Parse("d2d4", Root()));

    engineParams.positionLearning = false;
    ReportBest("g1f3", 5);
    EXPECT_EQ(pendingLearnRecord.move, Parse("d2d4", Root()));
    // These are the three reports after the end-of-iteration one: neither a fail low nor
    // switched-off learning keeps a line from the host.
    EXPECT_EQ(callbackLog.lines.size(), 3u);
}

TEST_F(SearchReportTest, CurrentMoveReportsFromDepthFourAndDepthOnChange) {
    const Move e2e4 = Parse("e2e4", Root());
    ReportCurrentMove(searchContext, 3, 1, 20, e2e4);
    EXPECT_TRUE(callbackLog.order.empty());
    ReportCurrentMove(searchContext, 4, 1, 20, e2e4);
    ReportCurrentMove(searchContext, 4, 2, 20, e2e4);
    searchContext.plies[1].key = 1;
    for (int p = 1; p <= 7; ++p) searchContext.plies[p].key = 1;
    ReportCurrentMove(searchContext, 4, 3, 20, e2e4);
    ReportCurrentMove(searchContext, 5, 1, 20, e2e4);
    // Call by call: the first sends its move and depth 4/4, the second only its move because the
    // depth is unchanged, the third its move and 4/7 now that seven plies are marked, the fourth
    // its move and 5/7.
    EXPECT_EQ(callbackLog.order, (std::vector<int>{3, 2, 3, 3, 2, 3, 2}));
    EXPECT_EQ(callbackLog.depths, (std::vector<std::pair<int, int>>{{4, 4}, {4, 7}, {5, 7}}));
    EXPECT_EQ(callbackLog.currMoves[2].move, "e2e4");
    EXPECT_EQ(callbackLog.currMoves[2].number, 3);
    EXPECT_EQ(callbackLog.currMoves[2].count, 20);
}

TEST_F(SearchReportTest, SelectiveDepthCountsReachedPlies) {
    for (int p = 1; p <= 6; ++p) searchContext.plies[p].key = 0xABC;
    EXPECT_EQ(SelectiveDepth(searchContext, 4), 6);
    EXPECT_EQ(SelectiveDepth(searchContext, 8), 8);
    searchContext.plies[3].key = 0;
    // Reached plies are counted, rather than the deepest one taken: with ply 3 cleared, five of
    // the six remain. The nominal depth is the lower limit, hence the 8 above.
    EXPECT_EQ(SelectiveDepth(searchContext, 1), 5);
    for (int p = 1; p < kMaxPly; ++p) searchContext.plies[p].key = 1;
    EXPECT_EQ(SelectiveDepth(searchContext, 10), 99);
}

TEST_F(SearchReportTest, ClosingSummarySendsTheNodeCountWhenThereIsOne) {
    searchContext.nodes = 0;
    ReportClosingSummary(searchContext);
    EXPECT_TRUE(callbackLog.nodes.empty());
    searchContext.nodes = 5000000000ull;
    ReportClosingSummary(searchContext);
    EXPECT_EQ(callbackLog.nodes, (std::vector<uint64_t>{5000000000ull}));
}

}  // namespace
