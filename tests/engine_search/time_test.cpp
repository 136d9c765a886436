// Time allotment and the time rules of the driver, on a fake clock.
#include <gtest/gtest.h>

#include <atomic>

#include "search/driver.h"
#include "search/limits.h"
#include "search/search_clock.h"
#include "search/search_entry.h"
#include "search_fixture.h"

namespace {

// SearchLimits holds atomics, so levels are filled in place.
struct Level : SearchLimits {
    Level(int32_t mode, int32_t time, int32_t increment, int32_t movesToGo) {
        SearchLimits& l = *this;
        l.mode = mode;
        l.timeManaged = 1;
        l.movesToGo = movesToGo;
        if (mode == MovesInTime) {
            l.movesTime = time;
            l.movesIncrement = increment;
        } else {
            l.gameTime = time;
            l.gameIncrement = increment;
        }
    }
};

TEST(TimeAllotment, Examples) {
    // Five minutes, no increment: 300000 x 2.2 / 100 + 1100; max 25 percent.
    Level game(GameInTime, 300000, 0, 0);
    AllotTime(game, false);
    EXPECT_EQ(game.targetTime.load(), 7700);
    EXPECT_EQ(game.maxTime.load(), 75000);
    EXPECT_EQ(game.baseTime.load(), 7700);
    EXPECT_EQ(game.extraTime.load(), 0);
    // 40 moves in 120 minutes with pondering: 7200000 / (0.75 x 40 + 2).
    Level moves(MovesInTime, 7200000, 0, 40);
    AllotTime(moves, true);
    EXPECT_EQ(moves.targetTime.load(), 225000);
    // Without pondering the divisor is M + 2.
    AllotTime(moves, false);
    EXPECT_EQ(moves.targetTime.load(), 7200000 / 42);
    // Short games: the floors of 28 ms target and 58 ms max, but never more
    // than the time left minus a reserve (a quarter, at least 50 ms, at most
    // half): with 100 ms left the hard limit is 50 ms.
    Level tiny(GameInTime, 100, 0, 0);
    AllotTime(tiny, false);
    EXPECT_EQ(tiny.targetTime.load(), 28);
    EXPECT_EQ(tiny.maxTime.load(), 50);
    Level second(GameInTime, 1000, 0, 0);
    AllotTime(second, false);
    EXPECT_EQ(second.targetTime.load(), 28);
    EXPECT_EQ(second.maxTime.load(), 250);
    // A large increment against a nearly empty clock: (60 x 25 + 1000 x 90) / 100
    // would be all of the 60 ms left.
    Level rushed(GameInTime, 60, 1000, 0);
    AllotTime(rushed, false);
    EXPECT_EQ(rushed.maxTime.load(), 30);
    EXPECT_LE(rushed.targetTime.load(), 30);
    // With increment, 10 s + 0.1 s: (100 x 45 + 10000 x 3.2) / 100.
    Level blitz(GameInTime, 10000, 100, 0);
    AllotTime(blitz, false);
    EXPECT_EQ(blitz.targetTime.load(), 365);
    EXPECT_EQ(blitz.maxTime.load(), (10000 * 25 + 100 * 90) / 100);
}

TEST(TimeAllotment, NoOverflowOrDivisionByZero) {
    // "movestogo 0" (or below) falls back to the sudden-death rule.
    for (int32_t m : {0, -5}) {
        Level l(MovesInTime, 60000, 0, m);
        AllotTime(l, true);
        EXPECT_EQ(l.targetTime.load(), 960);
        EXPECT_EQ(l.maxTime.load(), 15000);
    }
    // Huge clocks: the products need 64 bits, results stay within the time left.
    for (int32_t mode : {GameInTime, MovesInTime}) {
        Level l(mode, 2147483647, 2000000000, mode == MovesInTime ? 1000 : 0);
        AllotTime(l, true);
        EXPECT_GT(l.targetTime.load(), 0);
        EXPECT_GT(l.maxTime.load(), 0);
        EXPECT_LE(l.maxTime.load(), 2147483647);
        for (int32_t p : {15, 25, 75, 85}) {
            EXPECT_GT(MaxTime(l, p), 0);
            EXPECT_LE(MaxTime(l, p), 2147483647);
        }
    }
}

TEST(TimeAllotment, ReservePercentGivesMoreTimeWhenTheScoreFalls) {
    const Level game(GameInTime, 300000, 0, 0);
    EXPECT_EQ(ReservePercent(game, 0), 25);
    EXPECT_EQ(ReservePercent(game, -300), 55);
    EXPECT_EQ(ReservePercent(game, -2000), 75);
    EXPECT_EQ(ReservePercent(game, 500), 25);
    // A fail low of more than 500 below the previous score: up to 75 percent.
    EXPECT_EQ(MaxTime(game, ReservePercent(game, -1100)), 225000);
    const Level moves(MovesInTime, 600000, 0, 20);
    EXPECT_EQ(ReservePercent(moves, 0), 85);
    EXPECT_EQ(ReservePercent(moves, -300), 55);
    EXPECT_EQ(ReservePercent(moves, -1000), 15);
    EXPECT_LT(MaxTime(moves, 85), MaxTime(moves, 15));
}

TEST(TimeAllotment, SelectiveDepthLimit) {
    EXPECT_EQ(SelectiveDepthLimit(6, -1), 12);
    EXPECT_EQ(SelectiveDepthLimit(6, -2), 18);
    EXPECT_EQ(SelectiveDepthLimit(5, -3), 12);
    EXPECT_EQ(SelectiveDepthLimit(6, 4), 10);
    EXPECT_EQ(SelectiveDepthLimit(60, -1), 99);
}

// A fake clock: every read advances it by a fixed step.
std::atomic<int64_t> fakeNow{0};
std::atomic<int64_t> fakeStep{0};
int64_t FakeClock() {
    return fakeNow.fetch_add(fakeStep.load()) + fakeStep.load();
}

class FakeClockTest : public SearchTest {
  protected:
    void SetUp() override {
        SearchTest::SetUp();
        fakeNow = 1'000'000;
        fakeStep = 0;
        SetSearchClockForTesting(FakeClock);
    }
};

TEST_F(FakeClockTest, OneLegalMoveAtATimedLevelStopsAfterIteration4) {
    // Time stands still, so only the one-move rule can end this search.
    fakeStep = 0;
    Analyse("k7/8/8/8/8/8/1q6/K7 w - - 0 1", "wtime 60000 btime 60000");
    EXPECT_EQ(gDriverStatistics.lastCompletedDepth, 4);
    EXPECT_EQ(searchLog.MaxDepth(), 4);
    const auto lines = searchLog.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(FirstMove(lines.back().text), "a1b2");
}

TEST_F(FakeClockTest, TimedSearchEndsWithinTheMaximum) {
    // Each clock read costs 3 ms of fake time: the search must end by its own
    // time checks, never beyond the hard limit (plus the last clock check).
    fakeStep = 3;
    QuellarSetParam("Ponder", "false");
    Analyse("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
            "wtime 10000 btime 10000 winc 100 binc 100");
    const auto lines = searchLog.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_GT(gDriverStatistics.lastCompletedDepth, 0);
    EXPECT_LE(gDriverStatistics.elapsedMs, searchLimits.maxTime.load() + 50);
    EXPECT_GE(gDriverStatistics.elapsedMs, 28);
}

TEST_F(FakeClockTest, MoveTimeIsAHardLimit) {
    fakeStep = 2;
    Analyse("startpos", "movetime 500");
    EXPECT_LE(gDriverStatistics.elapsedMs, 500 + 50);
    EXPECT_GE(gDriverStatistics.elapsedMs, 500);
    EXPECT_FALSE(searchLog.Lines().empty());
}

// The stop arrives right after the search started: no iteration reports a
// line, so "go" sends exactly one line, the final move, with score 0.
std::atomic<int> clockReads{0};
int64_t StopAfterStart() {
    if (++clockReads == 1) stopRequested = true;
    return 1'000'000;
}

TEST_F(FakeClockTest, AnalysisCutOffBeforeAnyLineSendsTheFinalMove) {
    clockReads = 0;
    SetSearchClockForTesting(StopAfterStart);
    Analyse("startpos", "infinite");
    const auto lines = searchLog.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].score, 0);
    const std::string move = FirstMove(lines[0].text);
    EXPECT_EQ(move.size(), 4u);
    EXPECT_NE(move, "0000");
}

}  // namespace
