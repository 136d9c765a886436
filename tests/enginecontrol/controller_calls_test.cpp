// What the controller tells the engine, and how it copes when the engine
// refuses or will not stop; the engine is a recording stand-in here.
#include <gtest/gtest.h>

#include "controller_doubles.h"
#include "enginecontrol_doubles.h"
#include "fake_engine.h"

namespace velmora::enginecontrol::testing {
namespace {

using Calls = std::vector<std::string>;

// Drives an EngineController against a fake engine and compares the exact calls that engine
// received. Settings, level, game moves and free memory go in through the fixture's members; the
// controller turns them into calls on its worker, and finished moves come back as posts on the
// recording host. Tests clear the recorded calls after starting, so that only the step under test
// is compared. Tests that leave a search open wait until the engine is searching before they read
// the calls or stop it.
class ControllerCallsTest : public ::testing::Test {
  protected:
    ControllerCallsTest()
        : config(dir.path()),
          controller(game, level, clock, config, host, {.engine = &engine, .memory = &memory}) {}

    void Start() { ASSERT_GT(controller.Start(dir.path()), 0); }
    // The calls of one finished thinking request whose engine reports `line`.
    Calls Think(const std::string& line) {
        // The engine's answer has to be in place before the request, since the worker may finish
        // the search at once.
        engine.line = line;
        engine.finishAtOnce = true;
        engine.ClearCalls();
        // Counts the posts already there, so a second use in one test waits for its own post and
        // not an earlier one.
        const std::size_t before = host.Posts().size();
        EXPECT_TRUE(controller.Request(EngineThinking));
        EXPECT_TRUE(host.WaitForPosts(before + 1));
        // The post can arrive before the controller is idle again; waiting here lets the next step
        // begin from rest.
        EXPECT_TRUE(Eventually([&] { return controller.State() == EngineIdle; }));
        return engine.Calls();
    }

    // Declared before config, which is constructed from its path.
    test_support::TempDir dir{"velmora-controller"};
    app::AppConfig config;
    game::ChessGame game;
    CLevel level;
    ManualTickClock ticks;
    GameClock clock{ticks};
    RecordingHost host;
    FakeEngine engine;
    FixedFreeMemory memory;
    // Declared last, so it is built after everything it refers to and destroyed before the engine,
    // host and clock go away.
    EngineController controller;
};

TEST_F(ControllerCallsTest, StartRetriesOnceWithTheMinimumHash) {
    // Two thirds of (2048 - 1024) KB is 682, which the engine refuses; the second try at 512
    // passes.
    memory.bytes = 2 * 1024 * 1024;
    engine.acceptHash = [](std::int32_t kb) { return kb <= 512; };
    EXPECT_EQ(controller.Start(dir.path()), 512);
    EXPECT_EQ(engine.initSizes, (std::vector<std::int32_t>{682, 512}));
    EXPECT_EQ(engine.directory, dir.path().string() + "/");
    EXPECT_EQ(host.started, 1);
}

TEST_F(ControllerCallsTest, AStartThatFailsTwiceLeavesNoWorker) {
    engine.acceptHash = [](std::int32_t) { return false; };
    EXPECT_EQ(controller.Start(dir.path()), -1);
    EXPECT_EQ(engine.initSizes.size(), 2u);
    EXPECT_EQ(host.started, 0);
    EXPECT_FALSE(controller.Request(EngineThinking));
    controller.ShutDown();
    EXPECT_EQ(engine.quits, 0);  // nothing to quit
}

TEST_F(ControllerCallsTest, NoRetryWhenTheMinimumItselfFailed) {
    // Less than the 1 MB held back, so the first size is already the minimum of 512 and a second
    // try would only repeat it.
    memory.bytes = 100 * 1024;
    engine.acceptHash = [](std::int32_t) { return false; };
    EXPECT_EQ(controller.Start(dir.path()), -1);
    EXPECT_EQ(engine.initSizes, std::vector<std::int32_t>{512});
}

TEST_F(ControllerCallsTest, SendsTheEngineOptionsFromTheSettings) {
    Start();
    // Changed after the start, so the options must be read from the settings when they are sent.
    config.permanentBrain = 0;
    config.preferOpen = 1;
    config.learning = 1;
    config.saveEnergy = 0;
    config.openingBook = 4;
    engine.ClearCalls();
    controller.SendParameters();
    EXPECT_EQ(engine.Calls(), (Calls{"param Ponder=false", "param Prefer Open Positions=true",
                                     "param Keep Hash Tables=true", "param Position Learning=true",
                                     "param Save Energy=false", "param Opening Book=4"}));
}

TEST_F(ControllerCallsTest, MaximumHashShrinksAtOnceAndGrowsAsFarAsMemoryAllows) {
    config.maxHashMB = 8;
    Start();
    ASSERT_EQ(controller.HashKB(), 8192);
    engine.ClearCalls();
    controller.SetMaximumHash(4096);
    EXPECT_EQ(controller.HashKB(), 4096);
    controller.SetMaximumHash(4096);  // unchanged: nothing sent
    // The 4096 KB already held counts as available. Without it the result would be 5120 x 2 / 3 =
    // 3413, and a raised cap would shrink the hash.
    memory.bytes = 6 * 1024 * 1024;   // (6144 - 1024 + 4096) x 2 / 3
    controller.SetMaximumHash(16384);
    EXPECT_EQ(controller.HashKB(), 6144);
    EXPECT_EQ(engine.Calls(), (Calls{"param HashKB=4096", "param HashKB=6144"}));
}

TEST_F(ControllerCallsTest, CapsAboveSixteenMegabytesGoByTheHashOptionInWholeMegabytes) {
    config.maxHashMB = 8;
    Start();
    engine.ClearCalls();
    memory.bytes = std::uint64_t{1} << 34;  // plenty
    controller.SetMaximumHash(64 * 1024);
    EXPECT_EQ(controller.HashKB(), 64 * 1024);
    // Less to have than the cap: two thirds of (free - 1 MB + held), rounded
    // down to whole MB.
    memory.bytes = 31 * 1024 * 1024;
    controller.SetMaximumHash(1024 * 1024);
    // (31744 - 1024 + 65536) x 2 / 3 = 64170 KB, rounded down to 62 MB = 63488 KB. The hash
    // shrinks from 64 MB although the cap went up.
    const std::int32_t expectedKB = ((31 * 1024 - 1024 + 64 * 1024) * 2 / 3) / 1024 * 1024;
    EXPECT_EQ(controller.HashKB(), expectedKB);
    controller.SetMaximumHash(8192);  // back below: by kilobytes again
    EXPECT_EQ(engine.Calls(),
              (Calls{"param Hash=64", "param Hash=" + std::to_string(expectedKB / 1024),
                     "param HashKB=8192"}));
    // What the options offer counts the held hash as free.
    EXPECT_EQ(controller.AffordableHashKB(), (31 * 1024 - 1024 + 8192) * 2 / 3);
}

TEST_F(ControllerCallsTest, AThinkingRequestSendsTheGameLineAndTheLevel) {
    Start();
    level.SetBlitz(5, 2);
    PlayMoves(game, "e4 e5 Nf3");
    clock.SetUsedMs(0, 100000);
    // Black has made one move: 300 - 100 + 2.
    EXPECT_EQ(Think("b8c6"), (Calls{"startpos", "blitz 202 2", "move e2e4", "move e7e5",
                                    "move g1f3", "analyse 0 1"}));
    // After three plies Black is to move, so the engine has taken Black.
    EXPECT_EQ(game.engineWhite, 0);
}

TEST_F(ControllerCallsTest, ASetUpGameStartsFromItsFenAndPromotesInLowerCase) {
    Start();
    ASSERT_TRUE(game.SetupFromFen("8/4P1k1/8/8/8/8/8/4K3 w - - 0 60"));
    PlayMoves(game, "e8=Q");
    level.levelType = LevelEasy;
    level.easyDepth = 2;
    EXPECT_EQ(Think("g7h6"), (Calls{"fen 8/4P1k1/8/8/8/8/8/4K3 w - - 0 60", "depth 2", "move e7e8q",
                                    "analyse 0 1"}));
}

TEST_F(ControllerCallsTest, ALineWithAPassSendsThePositionItself) {
    Start();
    PlayMoves(game, "e4");
    // A pass cannot be sent as a move, so the line cannot be replayed from the start position.
    ASSERT_TRUE(game.PlayNullMove());
    PlayMoves(game, "d4");
    const Calls calls = Think("e7e5");
    // Position, level and the analyse call: no move follows the FEN, which already includes all
    // three plies.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], "fen rnbqkbnr/pppppppp/8/8/3PP3/8/PPP2PPP/RNBQKBNR b KQkq - 0 2");
    EXPECT_EQ(calls[1], "time 60 180 0");
}

TEST_F(ControllerCallsTest, PonderingAddsTheExpectedMoveAndAnalysisItsLines) {
    Start();
    // Only the analysis below uses this; the ponder search still asks for one line.
    config.analysisLines = 4;
    PlayMoves(game, "e4");
    controller.SetExpectedMove(SanMove(game, "c5"));
    engine.ClearCalls();
    ASSERT_TRUE(controller.Request(EnginePondering));
    // The request may return before the worker has made its calls; once the search runs, the list
    // is complete.
    ASSERT_TRUE(engine.WaitSearching(true));
    EXPECT_EQ(engine.Calls(),
              (Calls{"startpos", "time 60 180 0", "move e2e4", "move c7c5", "analyse 1 1"}));
    EXPECT_EQ(controller.Results().expectedMoveText, "1..c5");
    controller.Stop();

    engine.ClearCalls();
    ASSERT_TRUE(controller.Request(EngineAnalysing));
    ASSERT_TRUE(engine.WaitSearching(true));
    EXPECT_EQ(engine.Calls(), (Calls{"startpos", "infinite", "move e2e4", "analyse 0 4"}));
    controller.Stop();
    EXPECT_TRUE(host.Posts().empty());
}

TEST_F(ControllerCallsTest, AnExpectedMoveThatDoesNotFitIsNotPonderedOn) {
    Start();
    PlayMoves(game, "e4");
    controller.SetExpectedMove(SanMove(game, "e5"));
    PlayMoves(game, "e5");  // the expected move now belongs to the past
    engine.ClearCalls();
    // 1..e5 has been played and White is to move, so the request is refused quietly, before the
    // engine hears of it.
    EXPECT_FALSE(controller.Request(EnginePondering));
    EXPECT_EQ(host.beeps, 0);
    EXPECT_EQ(controller.State(), EngineIdle);
    EXPECT_TRUE(engine.Calls().empty());
}

TEST_F(ControllerCallsTest, AnEngineThatWillNotStopIsGivenUpOnAfterASecond) {
    Start();
    engine.ignoreStops = true;
    ASSERT_TRUE(controller.Request(EngineThinking));
    // Kept now, because the next request changes the current number.
    const std::uint32_t stuck = controller.CurrentRequest();
    ASSERT_TRUE(engine.WaitSearching(true));
    controller.Stop();
    // Idle although the engine is still searching: the controller has let go of that request.
    EXPECT_EQ(controller.State(), EngineIdle);
    EXPECT_EQ(host.messages, std::vector<std::string>{"EngineNotStopping"});
    // Once the search ends after all, its move is never played, and the
    // next request gets the engine.
    engine.ignoreStops = false;
    engine.finishAtOnce = true;
    // Accepted while the old search still holds the worker; it can run only after the release
    // below.
    ASSERT_TRUE(controller.Request(EngineThinking));
    engine.Release();
    ASSERT_TRUE(host.WaitForPosts(1));
    // The worker answers in order, so a move from the stuck search would have been posted before
    // this one.
    for (const PostedMove& post : host.Posts()) EXPECT_NE(post.requestNumber, stuck);
    EXPECT_TRUE(controller.AcceptEngineMove(controller.CurrentRequest()));
}

TEST_F(ControllerCallsTest, OnlyOneControllerOwnsTheEngine) {
    // The engine's callbacks carry no context: a second controller would
    // take the first one's results.
    Start();
    EngineController second(game, level, clock, config, host, {.engine = &engine});
    EXPECT_EQ(second.Start(dir.path()), -1);
    // Still one: the second controller was turned away before it initialised the engine.
    EXPECT_EQ(engine.initSizes.size(), 1u);
}

TEST_F(ControllerCallsTest, ShutDownStopsTheSearchAndQuitsTheEngine) {
    Start();
    ASSERT_TRUE(controller.Request(EngineAnalysing));
    ASSERT_TRUE(engine.WaitSearching(true));
    // No Stop() beforehand: shutting down has to end the running search itself.
    controller.ShutDown();
    EXPECT_EQ(engine.quits, 1);
    EXPECT_EQ(controller.State(), EngineIdle);
    EXPECT_FALSE(controller.Request(EngineThinking));
}

}  // namespace
}  // namespace velmora::enginecontrol::testing
