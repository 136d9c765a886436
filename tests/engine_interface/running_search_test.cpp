// Commands that reach the engine from another thread while "go" runs, as a
// host's reader thread sends them: nothing a running search uses may be
// changed or freed under it. Meant to run under AddressSanitizer and
// ThreadSanitizer as well.
#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "board/position.h"
#include "engine_fixture.h"
#include "interface/engine_params.h"
#include "interface/interpreter.h"
#include "search/hash_tables.h"
#include "search/limits.h"
#include "search/search_entry.h"

namespace {

// One "go" on a thread of its own.
class RunningGo {
  public:
    explicit RunningGo(std::string go)
        : thread_([this, go = std::move(go)] {
              ExecuteCommand(go);
              done_ = true;
          }) {
        // Until the search has begun, a command would simply run before it.
        while (searchState.load() == SearchState::Idle && !done_)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~RunningGo() { StopAndJoin(); }

    bool Done() const { return done_; }
    // "stop" again and again: one sent as the search starts is cleared by it.
    void StopAndJoin() {
        while (!done_) {
            ExecuteCommand("stop");
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (thread_.joinable()) thread_.join();
    }

  private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

using RunningSearch = EngineTest;

TEST_F(RunningSearch, OptionsWaitUntilTheSearchHasEnded) {
    Command("position startpos");
    {
        RunningGo go("go infinite");
        Command("setoption name Knight value 300");
        QuellarSetParam("MultiPV", "4");
        InspectUnderCommandLock([] {
            EXPECT_EQ(engineParams.weightKnight, 100) << "not under the running search";
            EXPECT_EQ(engineParams.multiPv, 1);
        });
        go.StopAndJoin();
    }
    EXPECT_EQ(engineParams.weightKnight, 300) << "applied when it ended";
    EXPECT_EQ(engineParams.multiPv, 4);
}

TEST_F(RunningSearch, TablesAreResizedAndClearedOnlyAfterTheSearch) {
    Command("position startpos moves e2e4 e7e5 g1f3");
    const int64_t mainBefore = MainTableKB();
    {
        RunningGo go("go infinite");
        Command("setoption name HashKB value 4096");
        Command("setoption name Clear Hash");
        QuellarClearHashtable();
        Command("setoption name Hash value 8");
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        InspectUnderCommandLock([&] { EXPECT_EQ(MainTableKB(), mainBefore); });
        go.StopAndJoin();
    }
    EXPECT_EQ(MainTableKB(), SplitHashKB(8 * 1024).mainKB) << "the last size asked for";
    EXPECT_EQ(EvalTableKB(), SplitHashKB(8 * 1024).evalKB);
}

TEST_F(RunningSearch, GoAndPositionAreIgnored) {
    Command("position startpos");
    {
        RunningGo go("go depth 60");
        Command("go depth 9");
        Command("position startpos moves e2e4");
        EXPECT_EQ(searchLimits.maxDepth, 60);
        go.StopAndJoin();
    }
    EXPECT_EQ(searchLimits.maxDepth, 60);
    EXPECT_EQ(gamePosition.board[13], 2) << "the pawn is still on e2";
    EXPECT_EQ(gamePosition.side, 0);
}

TEST_F(RunningSearch, QuitStopsTheSearchBeforeFreeingTheTables) {
    Command("position startpos");
    RunningGo go("go infinite");
    QuellarQuit();
    EXPECT_EQ(searchState.load(), SearchState::Idle)
        << "the search had ended before the engine was released";
}

// A host that quits from inside a callback of the search only stops it: the
// search is still running on that very thread.
TEST_F(RunningSearch, QuitFromACallbackOfTheSearchStopsIt) {
    static int quits = 0;
    quits = 0;
    EngineCallbacks callbacks = RecordingCallbacks();
    callbacks.onDepth = [](int32_t, int32_t) {
        ++quits;
        QuellarQuit();
    };
    const std::string directory = dir_.string() + "/";
    ASSERT_GT(QuellarInit(kHashKB, &callbacks, directory.c_str(), 0, QUELLAR_PEER_CHECK_VALUE), 0);
    Command("position startpos");
    Command("go infinite");
    EXPECT_EQ(quits, 1) << "the search stopped at its first depth";
    EXPECT_EQ(searchState.load(), SearchState::Idle);
    EXPECT_GE(MainTableKB(), 4) << "the tables are still there";
}

TEST_F(RunningSearch, PerftEndsOnStopAndKeepsToItsPlyRecords) {
    Command("position startpos");
    {
        RunningGo go("go perft 9");
        go.StopAndJoin();
    }
    EXPECT_TRUE(callbackLog.nodes.empty()) << "an interrupted count reports no total";
    // Deeper than the ply records: nothing is counted, nothing overrun.
    Command("go perft " + std::to_string(kMaxPerftDepth + 1));
    Command("go perft 1000000");
    EXPECT_TRUE(callbackLog.nodes.empty());
    Command("go perft 2");
    ASSERT_EQ(callbackLog.nodes.size(), 1u);
    EXPECT_EQ(callbackLog.nodes.back(), 400u);
}

// Options, new games, positions and stops at random moments of searches of
// every kind. The sanitizer builds turn any use of freed tables or any
// unguarded shared write into a failure.
TEST_F(RunningSearch, CommandsAtRandomMomentsDuringGo) {
    std::mt19937 random(20240611);
    const std::vector<std::string> goes = {
        "go infinite",    "go depth 7",
        "go movetime 40", "go wtime 300 btime 300 movestogo 2147483647",
        "go perft 6",     "go ponder infinite"};
    const std::vector<std::string> commands = {"setoption name HashKB value 1024",
                                               "setoption name HashKB value 3000",
                                               "setoption name Hash value 4",
                                               "setoption name Clear Hash",
                                               "setoption name MultiPV value 3",
                                               "setoption name Knight value 250",
                                               "setoption name Keep Hash Tables value false",
                                               "position startpos moves d2d4",
                                               "position fen 8/8/4k3/8/8/4K3/8/8 w - - 0 1",
                                               "ponderhit",
                                               "go depth 3",
                                               "debug off"};
    for (int round = 0; round < 12; ++round) {
        Command(random() % 2 ? "position startpos moves e2e4 c7c5"
                             : "position fen r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R "
                               "w KQkq - 2 3");
        const std::string chosen = goes[random() % goes.size()];
        RunningGo go(chosen);
        for (int k = 0; k < 6 && !go.Done(); ++k) {
            std::this_thread::sleep_for(std::chrono::milliseconds(random() % 8));
            if (random() % 5 == 0)
                QuellarClearHashtable();
            else
                Command(commands[random() % commands.size()]);
        }
        go.StopAndJoin();
    }
    // The engine is whole afterwards: a search still finds its move.
    callbackLog.Clear();
    Command("setoption name MultiPV value 1");
    Command("position startpos");
    Command("go depth 3");
    ASSERT_FALSE(callbackLog.lines.empty());
    EXPECT_GE(MainTableKB(), 4);
}

}  // namespace
