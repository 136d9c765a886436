// The game's two clocks: thinking time used by each side and the time of the
// current (or last) move, on a millisecond tick.
#pragma once

#include <array>
#include <cstdint>

#include "platform/posix/tick_clock.h"

namespace velmora::enginecontrol {

// Lives on the GUI thread with the game: the moves that switch it and the
// clock view that reads it both run there.
class GameClock {
  public:
    explicit GameClock(const platform::TickClock& ticks = platform::SystemTickClock())
        : ticks_(&ticks) {}

    // Stops the clock and clears both sides' times; the running side stays.
    void Reset();
    // Runs the clock for `side` (WhiteSide 1, BlackSide 0) from now.
    void Start(int side);
    // Used time of a side, counting the running period when it is that side's.
    std::uint32_t UsedMs(int side) const;
    // Time of the current (running side) or last move of a side.
    std::uint32_t MoveMs(int side) const;
    // Hands the clock to the other side after a step through the game; a
    // stopped clock starts for `sideToMove`. In the analysis mode the move
    // time is kept but the used times do not grow.
    void Switch(int sideToMove, bool analyseMode);
    // Both used times (restored at start-up); move times cleared, running
    // state unchanged.
    void SetUsedMs(std::uint32_t whiteMs, std::uint32_t blackMs);

    bool running = false;
    std::uint8_t runningSide = 1;
    std::array<std::uint32_t, 2> usedMs{};  // index 0 Black, 1 White
    std::array<std::uint32_t, 2> moveMs{};
    std::uint32_t startTick = 0;

  private:
    std::uint32_t SinceStart(int side) const;

    const platform::TickClock* ticks_;
};

}  // namespace velmora::enginecontrol
