// The frame's side of the engine controller as a recorder, and a fixture
// that runs the real engine on the controller's worker thread.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/app_config.h"
#include "chess/move_list.h"
#include "chess/move_text.h"
#include "enginecontrol/engine_controller.h"
#include "enginecontrol/game_clock.h"
#include "enginecontrol/level.h"
#include "game/chess_game.h"
#include "support/temp_dir.h"

namespace velmora::enginecontrol::testing {

struct PostedMove {
    chess::GuiMove move;
    std::uint32_t requestNumber = 0;
};

class RecordingHost final : public EngineControllerHost {
  public:
    void PostEngineMove(const chess::GuiMove& move, std::uint32_t requestNumber) override {
        {
            std::lock_guard lock(mutex_);
            posts_.push_back({move, requestNumber});
        }
        posted_.notify_all();
    }
    void EngineStarted() override { ++started; }
    void ShowMessage(std::string_view key) override { messages.emplace_back(key); }
    void Beep() override { ++beeps; }

    // Waits until `count` posts have arrived in all; false when they did not
    // within the limit (which only a hang should reach).
    bool WaitForPosts(std::size_t count,
                      std::chrono::milliseconds limit = std::chrono::seconds(60)) {
        std::unique_lock lock(mutex_);
        return posted_.wait_for(lock, limit, [&] { return posts_.size() >= count; });
    }
    std::vector<PostedMove> Posts() const {
        std::lock_guard lock(mutex_);
        return posts_;
    }

    int started = 0;
    int beeps = 0;
    std::vector<std::string> messages;

  private:
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::vector<PostedMove> posts_;
};

// Polls a condition until it holds; false after the limit (a hang).
inline bool Eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline bool IsLegal(game::ChessGame& game, const chess::GuiMove& move) {
    for (const chess::GuiMove& legal : chess::LegalMoves(game.position))
        if (chess::SameMove(legal, move)) return true;
    return false;
}

inline chess::GuiMove SanMove(game::ChessGame& game, const std::string& san) {
    chess::GuiMove move;
    EXPECT_TRUE(chess::ReadMoveText(game.position, san, move)) << san;
    return move;
}

// A GUI thread that never waits: a request returns before the worker has
// even taken it, which is when a stop or a ponder hit is easiest to lose.
class HastyGuiWait final : public platform::GuiWait {
  public:
    bool WaitUntil(const std::function<bool()>& done, int) override { return done(); }
};

// The real engine behind a controller; the engine's files go to a scratch
// directory.
class ControllerFixture : public ::testing::Test {
  protected:
    explicit ControllerFixture(platform::GuiWait* guiWait)
        : config(dir.path()), controller(game, level, clock, config, host, {.guiWait = guiWait}) {}

    void SetUp() override {
        ASSERT_GT(controller.Start(dir.path()), 0);
        controller.SendParameters();
    }

    void SetEasy(int depth) {
        level.levelType = LevelEasy;
        level.easyDepth = depth;
    }
    // A level the engine will not finish by itself within a test.
    void SetLong() {
        level.levelType = LevelAvTime;
        level.secondsPerMove = 300;
    }
    bool DepthReached(int depth) {
        return Eventually([&] { return controller.Results().depth >= depth; });
    }

    test_support::TempDir dir{"velmora-controller"};
    app::AppConfig config;
    game::ChessGame game;
    CLevel level;
    GameClock clock;
    RecordingHost host;
    HastyGuiWait hasty;
    EngineController controller;
};

class ControllerTest : public ControllerFixture {
  protected:
    ControllerTest() : ControllerFixture(nullptr) {}
};

class HastyControllerTest : public ControllerFixture {
  protected:
    HastyControllerTest() : ControllerFixture(&hasty) {}
};

}  // namespace velmora::enginecontrol::testing
