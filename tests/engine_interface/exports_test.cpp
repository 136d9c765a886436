/*
 * Exercises the exported functions the way a host calls them: initialise, enter a position and a
 * level as text, analyse, stop and quit. The position and level setters build the strings
 * positionCommand and goParameters, which take effect when QuellarAnalyse works through them.
 * Searches that need a stop or a state change from outside run on a second thread while the test
 * watches the shared searchState. Tests of initialisation itself use no fixture and call
 * QuellarInit and QuellarQuit on their own.
 */
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "board/position.h"
#include "engine_fixture.h"
#include "interface/engine_params.h"
#include "interface/engine_state.h"
#include "interface/search_report.h"
#include "search/hash_tables.h"
#include "search/limits.h"
#include "search/search_entry.h"

namespace {

using ExportsTest = EngineTest;

// Runs QuellarAnalyse on another thread, as a host's worker does.
class AnalysisThread {
  public:
    AnalysisThread(int ponder, int multiPv)
        : thread_([=, this] {
              result_ = QuellarAnalyse(ponder, multiPv);
              done_ = true;
          }) {}
    ~AnalysisThread() { Join(); }
    void WaitForState(SearchState state) {
        // done_ ends the wait when the analysis finishes without being seen in the wanted state,
        // so callers check the state again afterwards.
        while (searchState.load() != state && !done_)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    int Join() {
        // result_ is a plain int, and joining first makes the worker's write visible here. A
        // second call skips the join and returns the same value.
        if (thread_.joinable()) thread_.join();
        return result_;
    }

  private:
    std::atomic<bool> done_{false};
    int result_ = 0;
    // Declared last because members are built in declaration order: done_ and result_ must be
    // initialised before the thread starts writing to them.
    std::thread thread_;
};

TEST(ExportsInit, WrongCheckValueInitialisesNothing) {
    FreeAllTables();
    EngineCallbacks callbacks = RecordingCallbacks();
    EXPECT_EQ(QuellarInit(1024, &callbacks, "/tmp/", 0, QUELLAR_PEER_CHECK_VALUE + 1), -1);
    // The paths are already set when the check value is refused, but no table has been allocated.
    EXPECT_EQ(learningPath, "/tmp/learn.plr");
    EXPECT_FALSE(MainTableExists());
    QuellarQuit();
    EXPECT_EQ(QuellarAnalyse(0, 1), 0) << "no analysis without initialisation";
    EXPECT_EQ(QuellarInit(1024, nullptr, "/tmp/", 0, QUELLAR_PEER_CHECK_VALUE), -1);
}

TEST(ExportsInit, FailedAllocationReturnsMinusOneAndARetrySucceeds) {
    EngineCallbacks callbacks = RecordingCallbacks();
    SetTableAllocationLimitForTesting(1024 * 1024);
    // 65536 KB needs arrays far above the 1 MB limit, while the retry with 512 KB fits under that
    // same limit, which is lifted only afterwards.
    EXPECT_EQ(QuellarInit(65536, &callbacks, "", 0, QUELLAR_PEER_CHECK_VALUE), -1);
    EXPECT_FALSE(MainTableExists());
    EXPECT_EQ(QuellarAnalyse(0, 1), 0);
    EXPECT_EQ(QuellarInit(512, &callbacks, "", 0, QUELLAR_PEER_CHECK_VALUE), 512);
    SetTableAllocationLimitForTesting(UINT64_MAX);
    EXPECT_EQ(MainTableKB(), 410);
    EXPECT_EQ(EvalTableKB(), 102);
    QuellarQuit();
}

TEST(ExportsInit, RepeatedInitStartsOverAndQuitIsSafeTwice) {
    EngineCallbacks callbacks = RecordingCallbacks();
    ASSERT_EQ(QuellarInit(2048, &callbacks, "", 0, QUELLAR_PEER_CHECK_VALUE), 2048);
    QuellarSetParam("Pawn", "300");
    StoreMain(0, 1, 1, 1, 0, 0, 1, 0, 0);
    // Initialising again without quitting drops the 2048 KB tables with the stored entry and puts
    // the Pawn weight back from 300 to 100.
    ASSERT_EQ(QuellarInit(512, &callbacks, "", 0, QUELLAR_PEER_CHECK_VALUE), 512);
    EXPECT_EQ(MainTableKB(), 410);
    EXPECT_EQ(engineParams.weightPawn, 100);
    TTEntry e;
    EXPECT_FALSE(ProbeMain(0, 1, 1, e));
    QuellarQuit();
    EXPECT_FALSE(MainTableExists());
    QuellarQuit();
    EXPECT_EQ(QuellarAnalyse(0, 1), 0);
}

TEST_F(ExportsTest, TheCallbackRecordIsCopied) {
    {
        EngineCallbacks local = RecordingCallbacks();
        ASSERT_EQ(QuellarInit(kHashKB, &local, "", 0, QUELLAR_PEER_CHECK_VALUE), kHashKB);
        std::memset(&local, 0, sizeof local);  // the host may discard its copy
    }
    SendNodes(0x123456789ull);
    ASSERT_EQ(callbackLog.nodes.size(), 1u);
    EXPECT_EQ(callbackLog.nodes[0], 0x123456789ull);
    SendNodes(0xFFFFFFFFull);
    EXPECT_EQ(callbackLog.nodes[1], 0xFFFFFFFFull) << "the low word is unsigned";
}

TEST_F(ExportsTest, LevelTexts) {
    EXPECT_STREQ(QuellarSetBlitz(300, 0), "wtime 300000 btime 300000");
    EXPECT_STREQ(QuellarSetBlitz(60, 2), "wtime 60000 btime 60000 winc 2000 binc 2000");
    const std::string moves = "movestogo 40 wtime 7200000 btime 7200000";
    // QuellarSetTime and QuellarSetDepth return the length of the text they stored: "depth 12" is
    // 8 characters.
    EXPECT_EQ(QuellarSetTime(40, 7200, 0), static_cast<int>(moves.size()));
    EXPECT_EQ(goParameters, moves);
    QuellarSetTime(40, 7200, 30);
    EXPECT_EQ(goParameters, moves + " winc 30000 binc 30000");
    EXPECT_EQ(QuellarSetDepth(12), 8);
    EXPECT_EQ(goParameters, "depth 12");
    EXPECT_STREQ(QuellarSetInfinite(), "infinite");
    // Seconds beyond 24 days saturate instead of wrapping negative.
    EXPECT_STREQ(QuellarSetBlitz(3000000, 0), "wtime 2147483647 btime 2147483647");
}

// Hosts that count in milliseconds hand over their own "go" words.
TEST_F(ExportsTest, GoParametersOptionPassesExactMilliseconds) {
    QuellarSetDepth(3);
    QuellarSetParam("Go Parameters", "wtime 1234 btime 5678 winc 17 binc 19");
    EXPECT_EQ(goParameters, "wtime 1234 btime 5678 winc 17 binc 19");
    QuellarSetStartPosition();
    QuellarEnterMove("e2e4");
    // After e2e4 Black is to move, so the analysis must pick btime 5678 and binc 19 rather than
    // White's 1234 and 17.
    QuellarAnalyse(0, 1);
    EXPECT_EQ(searchLimits.mode, GameInTime);
    EXPECT_EQ(searchLimits.gameTime, 5678);
    EXPECT_EQ(searchLimits.gameIncrement, 19);
    // Without a value the name is a button that does nothing.
    QuellarSetParam("Go Parameters", "");
    EXPECT_EQ(goParameters, "wtime 1234 btime 5678 winc 17 binc 19");
}

TEST_F(ExportsTest, PositionCommandIsConsumedByTheAnalysis) {
    EXPECT_STREQ(QuellarSetStartPosition(), "position startpos moves");
    QuellarEnterMove("e2e4");
    EXPECT_STREQ(QuellarEnterMove("e7e5"), "position startpos moves e2e4 e7e5");
    QuellarSetDepth(1);
    EXPECT_EQ(QuellarAnalyse(0, 1), 1);
    // The analysis plays the collected moves and leaves only the bare word, so a repeated call
    // neither replays e2e4 e7e5 nor resets the board.
    EXPECT_EQ(positionCommand, "position");
    // Squares count from a1 = 1 along each rank, so e5 is 4 * 8 + 5 = 37; the value 10 is a black
    // pawn.
    EXPECT_EQ(gamePosition.board[37], 10);
    // The second analysis keeps the position and searches it again.
    EXPECT_EQ(QuellarAnalyse(0, 1), 1);
    EXPECT_EQ(gamePosition.board[37], 10);
    EXPECT_EQ(gamePosition.side, 0);
    EXPECT_EQ(QuellarSetDepth(1), 7) << "the level text was not consumed";

    std::string fen = "4k3/8/8/8/8/8/8/4K3 w - - 0 1";
    EXPECT_EQ(std::string(QuellarSetPosition(fen.c_str())), "position fen " + fen + " moves");
    // A game far longer than any fixed buffer.
    for (int i = 0; i < 1000; ++i) {
        // The four king moves lead back to the starting squares, so each round is legal again.
        // With the final e1f2 that makes 4 * 1000 + 1 = 4001 moves, which at five characters each
        // pass 20000.
        QuellarEnterMove("e1d1");
        QuellarEnterMove("e8d8");
        QuellarEnterMove("d1e1");
        QuellarEnterMove("d8e8");
    }
    QuellarEnterMove("e1f2");
    EXPECT_GT(positionCommand.size(), 20000u);
    QuellarAnalyse(0, 1);
    EXPECT_EQ(gamePosition.board[14], 1);  // f2: white king
    EXPECT_EQ(gamePosition.current, 4001u);
}

TEST_F(ExportsTest, PonderRequestsSetThePonderOption) {
    QuellarSetParam("Ponder", "false");
    QuellarSetDepth(1);
    // The option ends up on when this request or the one before it pondered: requests 1, 0, 0 give
    // true, true, false.
    struct Step {
        int ponder;
        bool expected;
    } steps[] = {{1, true}, {0, true}, {0, false}, {0, false}, {1, true}, {0, true}};
    for (const Step& step : steps) {
        QuellarSetStartPosition();
        AnalysisThread analysis(step.ponder, 1);
        if (step.ponder) {
            // A ponder search lives until it is stopped.
            analysis.WaitForState(SearchState::Pondering);
            EXPECT_EQ(searchState.load(), SearchState::Pondering);
            while (searchState.load() != SearchState::Idle) {
                QuellarStopAnalyse();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        EXPECT_EQ(analysis.Join(), 1);
        EXPECT_EQ(engineParams.ponder, step.expected) << "request " << step.ponder;
    }
}

TEST_F(ExportsTest, PonderingOffTurnsAPonderSearchIntoANormalOne) {
    QuellarSetStartPosition();
    QuellarSetBlitz(300, 0);
    AnalysisThread analysis(1, 1);
    analysis.WaitForState(SearchState::Pondering);
    ASSERT_EQ(searchState.load(), SearchState::Pondering);
    QuellarPonderingOff();
    // No stop is sent. Once pondering is off the 300 second clock applies, and the search has to
    // return by itself.
    EXPECT_EQ(analysis.Join(), 1);
    EXPECT_EQ(searchState.load(), SearchState::Idle);
    ASSERT_FALSE(callbackLog.lines.empty());
}

// The host's way of stopping: a stop that arrives before the search has
// cleared its stop word is lost, so the host repeats it while it waits.
TEST_F(ExportsTest, ARepeatedStopEndsAnInfiniteSearchStartedJustBefore) {
    for (int round = 0; round < 10; ++round) {
        QuellarSetStartPosition();
        QuellarSetInfinite();
        std::atomic<bool> done{false};
        std::thread worker([&] {
            QuellarAnalyse(0, 1);
            done = true;
        });
        int waits = 0;
        // Sends a stop about every 50 ms, at most 21 times, which is a little over a second per
        // round; reaching 21 counts as a failure.
        for (; !done && waits < 21; ++waits) {
            QuellarStopAnalyse();
            for (int i = 0; i < 50 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        worker.join();
        EXPECT_LT(waits, 21) << "round " << round;
        EXPECT_EQ(searchState.load(), SearchState::Idle);
    }
    ASSERT_FALSE(callbackLog.lines.empty());
}

TEST_F(ExportsTest, AnalyseSetsMultiPvWithoutRangeCheck) {
    QuellarSetStartPosition();
    QuellarSetDepth(1);
    QuellarAnalyse(0, 6);
    EXPECT_EQ(engineParams.multiPv, 6);
}

TEST_F(ExportsTest, ClearHashtableKeepsTheSecondCache) {
    StoreMain(0, 1, 1, 1, 0, 0, 1, 0, 0);
    // Both caches get the same mark, so only the clear can make them differ afterwards.
    FirstEvalCache()[1] = 7;
    SecondEvalCache()[1] = 7;
    QuellarClearHashtable();
    TTEntry e;
    EXPECT_FALSE(ProbeMain(0, 1, 1, e));
    EXPECT_EQ(FirstEvalCache()[1], 0u);
    EXPECT_EQ(SecondEvalCache()[1], 7u);
}

TEST_F(ExportsTest, ConstantExports) {
    EXPECT_STREQ(QuellarGetVersion(), "Quellar Rel");
    EXPECT_NE(QuellarGetAuthor(), nullptr);
    EXPECT_GT(std::strlen(QuellarGetAuthor()), 0u);
    EXPECT_EQ(QuellarGetParamList(), nullptr);
    EXPECT_EQ(QuellarNextBest(-17), -17);
    EXPECT_EQ(QuellarStopAnalyse(), 1);
    EXPECT_EQ(QuellarPonderingOff(), 1);
    EXPECT_EQ(QuellarSetParam("nothing", "1"), 1);
    // The flag is global and outlives the fixture, so the stop sent above with no search running
    // must not leak into a later test.
    stopRequested = false;
}

TEST(ExportsPaths, DirectoriesOfAnyLength) {
    EngineCallbacks callbacks = RecordingCallbacks();
    // Nothing creates this directory, and initialisation still returns its 1024.
    std::string dir = "/tmp/" + std::string(600, 'd') + "/";
    ASSERT_EQ(QuellarInit(1024, &callbacks, dir.c_str(), 0, QUELLAR_PEER_CHECK_VALUE), 1024);
    EXPECT_EQ(learningPath, dir + "learn.plr");
    EXPECT_EQ(bookPath, dir + "book.pbk");
    QuellarQuit();
}

}  // namespace
