// The engine controller with the real engine on its worker thread. Every
// wait is on a condition with a generous limit, so a loaded machine only
// makes the tests slower; the limits are reached only by a hang.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <set>

#include "controller_doubles.h"

namespace velmora::enginecontrol::testing {
namespace {

using namespace std::chrono_literals;

TEST_F(ControllerTest, StartsTheEngineWithinTheHashLimit) {
    EXPECT_GE(controller.HashKB(), 512);
    EXPECT_LE(controller.HashKB(), config.maxHashMB * 1024);
    EXPECT_EQ(host.started, 1);
    EXPECT_EQ(controller.State(), EngineIdle);
}

TEST_F(ControllerTest, ThinkingPostsALegalMoveForEachSide) {
    SetEasy(3);
    for (int ply = 0; ply < 4; ++ply) {
        ASSERT_TRUE(controller.Request(EngineThinking));
        EXPECT_EQ(game.engineWhite, ply % 2 == 0 ? 1 : 0);
        ASSERT_TRUE(host.WaitForPosts(ply + 1));
        const PostedMove post = host.Posts().back();
        EXPECT_EQ(post.requestNumber, controller.CurrentRequest());
        ASSERT_TRUE(controller.AcceptEngineMove(post.requestNumber));
        EXPECT_FALSE(controller.AcceptEngineMove(post.requestNumber));  // used up
        ASSERT_TRUE(IsLegal(game, post.move));
        ASSERT_TRUE(Eventually([&] { return controller.State() == EngineIdle; }));
        const EngineResults results = controller.Results();
        EXPECT_TRUE(chess::SameMove(results.bestMove, post.move));
        EXPECT_FALSE(results.lines[0].text.empty());
        EXPECT_GE(controller.Elapsed(), 1u);
        EXPECT_FALSE(game.PlayMove(post.move, true));
    }
    EXPECT_TRUE(clock.running);  // the first request started the clock
}

TEST_F(ControllerTest, AnalysisKeepsItsLinesForTheViewsWhileItRuns) {
    config.analysisLines = 3;
    ASSERT_TRUE(controller.Request(EngineAnalysing));
    EXPECT_EQ(controller.State(), EngineAnalysing);
    // The views read the whole record while the worker writes it.
    ASSERT_TRUE(Eventually([&] {
        const EngineResults r = controller.Results();
        return r.lineCount == 3 && r.lines[2].depth >= 3 && r.lines[0].depth >= 3;
    }));
    const EngineResults r = controller.Results();
    std::set<std::pair<int, int>> firstMoves;
    for (int i = 0; i < 3; ++i)
        firstMoves.insert({r.lines[i].firstMove.from, r.lines[i].firstMove.to});
    EXPECT_EQ(firstMoves.size(), 3u);
    EXPECT_EQ(r.lines[0].text.rfind("1.", 0), 0u) << r.lines[0].text;
    EXPECT_GT(r.nodes, 0);
    controller.Stop();
    EXPECT_EQ(controller.State(), EngineIdle);
    EXPECT_TRUE(host.Posts().empty());  // analysis never plays
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(ControllerTest, StopDuringThinkingPostsNothing) {
    SetLong();
    ASSERT_TRUE(controller.Request(EngineThinking));
    const std::uint32_t stoppedRequest = controller.CurrentRequest();
    ASSERT_TRUE(DepthReached(2));
    controller.Stop();
    EXPECT_EQ(controller.State(), EngineIdle);
    EXPECT_TRUE(controller.Stopped());
    // The worker answers in order: had the stopped search posted, that post
    // would come before the next request's.
    SetEasy(1);
    ASSERT_TRUE(controller.Request(EngineThinking));
    ASSERT_TRUE(host.WaitForPosts(1));
    ASSERT_TRUE(Eventually([&] { return controller.State() == EngineIdle; }));
    const auto posts = host.Posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].requestNumber, stoppedRequest + 1);
    EXPECT_FALSE(controller.AcceptEngineMove(stoppedRequest));
    EXPECT_TRUE(controller.AcceptEngineMove(posts[0].requestNumber));
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(ControllerTest, MoveNowPlaysTheBestMoveAtOnce) {
    SetLong();
    ASSERT_TRUE(controller.Request(EngineThinking));
    ASSERT_TRUE(DepthReached(3));
    controller.MoveNow();
    ASSERT_TRUE(host.WaitForPosts(1));
    const PostedMove post = host.Posts()[0];
    EXPECT_FALSE(controller.Stopped());
    EXPECT_TRUE(controller.AcceptEngineMove(post.requestNumber));
    EXPECT_TRUE(IsLegal(game, post.move));
}

TEST_F(HastyControllerTest, MoveNowRightAfterTheRequestIsNotLost) {
    // The engine clears a stop that arrives before its search has begun;
    // the controller says it again from inside the search.
    SetLong();
    for (int round = 0; round < 10; ++round) {
        ASSERT_TRUE(controller.Request(EngineThinking));
        controller.MoveNow();
        ASSERT_TRUE(host.WaitForPosts(round + 1)) << round;
        EXPECT_TRUE(controller.AcceptEngineMove(host.Posts().back().requestNumber));
        ASSERT_TRUE(Eventually([&] { return controller.State() == EngineIdle; }));
    }
}

TEST_F(ControllerTest, PonderHitPostsTheReply) {
    level.secondsPerMove = 1;
    controller.SetExpectedMove(SanMove(game, "e4"));
    ASSERT_TRUE(controller.Request(EnginePondering));
    EXPECT_EQ(controller.State(), EnginePondering);
    const EngineResults pondering = controller.Results();
    EXPECT_EQ(pondering.expectedMoveText, "1.e4");
    EXPECT_EQ(pondering.moveNumber, 1);
    ASSERT_TRUE(DepthReached(2));
    EXPECT_TRUE(host.Posts().empty());  // pondering alone never plays

    const chess::GuiMove user = SanMove(game, "e4");
    EXPECT_TRUE(controller.PonderHitTest(user));
    EXPECT_FALSE(controller.PonderHitTest(SanMove(game, "d4")));
    game.PlayMove(user, true);
    controller.PonderHit();
    EXPECT_EQ(controller.State(), EngineThinking);  // and so its move is posted
    ASSERT_TRUE(host.WaitForPosts(1));
    const PostedMove post = host.Posts()[0];
    EXPECT_TRUE(controller.AcceptEngineMove(post.requestNumber));
    EXPECT_TRUE(IsLegal(game, post.move));
    EXPECT_TRUE(chess::IsBlackPiece(post.move.piece));
}

TEST_F(HastyControllerTest, PonderHitRightAfterTheRequestIsNotLost) {
    // A depth-limited ponder search ends its work at once and then waits for
    // the hit or a stop: a lost hit would leave it waiting for ever.
    SetEasy(2);
    for (int round = 0; round < 10; ++round) {
        controller.SetExpectedMove(SanMove(game, "e4"));
        ASSERT_TRUE(controller.Request(EnginePondering));
        game.PlayMove(SanMove(game, "e4"), true);
        controller.PonderHit();
        ASSERT_TRUE(host.WaitForPosts(round + 1)) << round;
        const PostedMove post = host.Posts().back();
        EXPECT_TRUE(controller.AcceptEngineMove(post.requestNumber));
        EXPECT_TRUE(IsLegal(game, post.move));
        ASSERT_TRUE(Eventually([&] { return controller.State() == EngineIdle; }));
        game.StepBack(true);
    }
}

TEST_F(ControllerTest, PonderMissStopsAndThinksAgain) {
    level.secondsPerMove = 1;
    controller.SetExpectedMove(SanMove(game, "e4"));
    ASSERT_TRUE(controller.Request(EnginePondering));
    ASSERT_TRUE(DepthReached(2));
    const chess::GuiMove user = SanMove(game, "d4");
    ASSERT_FALSE(controller.PonderHitTest(user));
    controller.Stop();
    game.PlayMove(user, true);
    SetEasy(2);
    ASSERT_TRUE(controller.Request(EngineThinking));
    ASSERT_TRUE(host.WaitForPosts(1));
    const auto posts = host.Posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_TRUE(controller.AcceptEngineMove(posts[0].requestNumber));
    EXPECT_TRUE(IsLegal(game, posts[0].move));  // a reply to d4, found in that position
}

TEST_F(ControllerTest, RapidRequestAndStopCyclesLeaveNoStaleMove) {
    // Thinking, analysing and pondering requests stopped at once or a little
    // later; not one of them may ever play.
    SetLong();
    constexpr int kCycles = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        const int kind = cycle % 4;
        if (kind == 3) {
            controller.SetExpectedMove(SanMove(game, "e4"));
            ASSERT_TRUE(controller.Request(EnginePondering));
        } else {
            ASSERT_TRUE(controller.Request(kind == 1 ? EngineAnalysing : EngineThinking));
        }
        if (cycle % 3 == 0) {
            // Let the search get going before stopping it.
            ASSERT_TRUE(Eventually([&] { return controller.Results().depth >= 1; })) << cycle;
        }
        (void)controller.Results();
        controller.Stop();
        ASSERT_EQ(controller.State(), EngineIdle) << cycle;
    }
    const auto cyclesMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - start)
                              .count();
    // Every post that came was stale; a last request still plays.
    SetEasy(2);
    ASSERT_TRUE(controller.Request(EngineThinking));
    const std::uint32_t last = controller.CurrentRequest();
    ASSERT_TRUE(Eventually([&] {
        const auto posts = host.Posts();
        return !posts.empty() && posts.back().requestNumber == last;
    }));
    const auto posts = host.Posts();
    for (const PostedMove& post : posts) {
        if (post.requestNumber != last) {
            EXPECT_FALSE(controller.AcceptEngineMove(post.requestNumber));
        }
    }
    EXPECT_TRUE(controller.AcceptEngineMove(last));
    EXPECT_TRUE(host.messages.empty());  // never "the engine does not stop"
    std::cout << "[ figures  ] " << kCycles << " request/stop cycles in " << cyclesMs << " ms, "
              << posts.size() - 1 << " stale posts (all refused)\n";
    RecordProperty("cycles", kCycles);
    RecordProperty("cycles_ms", static_cast<int>(cyclesMs));
}

TEST_F(ControllerTest, ARequestOnARunningSearchStopsItFirst) {
    SetLong();
    ASSERT_TRUE(controller.Request(EngineAnalysing));
    ASSERT_TRUE(DepthReached(1));
    SetEasy(1);
    ASSERT_TRUE(controller.Request(EngineThinking));
    ASSERT_TRUE(host.WaitForPosts(1));
    EXPECT_TRUE(controller.AcceptEngineMove(host.Posts()[0].requestNumber));
}

TEST_F(ControllerTest, AFinishedGameGetsItsResultInsteadOfAMove) {
    for (const char* san : {"f3", "e5", "g4", "Qh4#"}) game.PlayMove(SanMove(game, san), true);
    EXPECT_FALSE(controller.Request(EngineThinking));
    EXPECT_EQ(host.messages, std::vector<std::string>{"ResMate"});
    EXPECT_FALSE(controller.Request(EngineAnalysing));
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(controller.State(), EngineIdle);
}

TEST_F(ControllerTest, ThreatAnalysesTheExchangedPositionOrBeeps) {
    for (const char* san : {"e4", "f6", "Qh5+"}) game.PlayMove(SanMove(game, san), true);
    // Black is in check: White cannot be on move.
    EXPECT_FALSE(controller.Request(EngineAnalysing, true));
    EXPECT_EQ(host.beeps, 1);
    game.StepBack(true);
    ASSERT_TRUE(controller.Request(EngineAnalysing, true));
    ASSERT_TRUE(DepthReached(3));
    const EngineResults r = controller.Results();
    controller.Stop();
    EXPECT_EQ(r.lineCount, 1);  // a threat is one line
    // After 1.e4 f6 White is to move; the threat is what Black would play.
    EXPECT_TRUE(chess::IsBlackPiece(r.bestMove.piece));
    EXPECT_EQ(r.lines[0].text.rfind("1..", 0), 0u) << r.lines[0].text;
    EXPECT_TRUE(host.Posts().empty());
}

}  // namespace
}  // namespace velmora::enginecontrol::testing
