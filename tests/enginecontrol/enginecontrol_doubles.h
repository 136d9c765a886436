// Stand-ins for the services the engine control code runs on.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "chess/move_text.h"
#include "enginecontrol/engine_host.h"
#include "enginecontrol/level.h"
#include "game/chess_game.h"
#include "platform/posix/tick_clock.h"

namespace velmora::enginecontrol::testing {

// A tick counter that moves only when told to.
class ManualTickClock final : public platform::TickClock {
  public:
    explicit ManualTickClock(std::uint32_t start = 1000) : now_(start) {}
    std::uint32_t NowMs() const override { return now_; }
    void SleepMs(int ms) const override { now_ += static_cast<std::uint32_t>(ms); }
    void Advance(std::uint32_t ms) { now_ += ms; }
    void Set(std::uint32_t ms) { now_ = ms; }

  private:
    mutable std::atomic<std::uint32_t> now_;
};

// The level calls as the engine's "go" words; the test writes that format
// out on its own, so a wrong argument order shows.
class RecordingLevelSink final : public EngineLevelSink {
  public:
    void SetBlitz(int seconds, int increment) override {
        text = "wtime " + Ms(seconds) + " btime " + Ms(seconds);
        if (increment != 0) text += " winc " + Ms(increment) + " binc " + Ms(increment);
        ++calls;
    }
    void SetTime(int movesToGo, int seconds, int increment) override {
        text = "movestogo " + std::to_string(movesToGo) + " wtime " + Ms(seconds) + " btime " +
               Ms(seconds);
        if (increment != 0) text += " winc " + Ms(increment) + " binc " + Ms(increment);
        ++calls;
    }
    void SetDepth(int depth) override {
        text = "depth " + std::to_string(depth);
        ++calls;
    }
    void SetInfinite() override {
        text = "infinite";
        ++calls;
    }

    std::string text;
    int calls = 0;

  private:
    static std::string Ms(int seconds) { return std::to_string(std::int64_t{seconds} * 1000); }
};

// Plays SAN moves ("e4 e5 Nf3") on the game as the board would.
inline void PlayMoves(game::ChessGame& game, const std::string& moves) {
    std::size_t at = 0;
    while (at < moves.size()) {
        std::size_t end = moves.find(' ', at);
        if (end == std::string::npos) end = moves.size();
        if (end > at) {
            chess::GuiMove move;
            if (!chess::ReadMoveText(game.position, moves.substr(at, end - at), move)) {
                ADD_FAILURE() << "not a legal move: " << moves.substr(at, end - at);
                return;
            }
            game.PlayMove(move, true);
        }
        at = end + 1;
    }
}

}  // namespace velmora::enginecontrol::testing
