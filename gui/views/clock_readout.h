// The game clock and the game's level as the views read them: the clock view
// shows the times, the compact notation the level's description.
#pragma once

#include <cstdint>
#include <string>

namespace velmora::views {

class ClockReadout {
  public:
    virtual ~ClockReadout() = default;
    // Sides as the clock counts them: 1 White, 0 Black.
    virtual std::uint32_t UsedMs(int side) const = 0;
    virtual std::uint32_t MoveMs(int side) const = 0;
    virtual bool Running() const = 0;
    // The side whose time runs while Running().
    virtual int RunningSide() const = 0;
    // The level's type: 1 blitz, 2 average time, 3 easy, 4 time controls.
    virtual int LevelType() const = 0;
    // Time left for a side at the blitz and time-control levels, negative
    // once it is used up.
    virtual std::int64_t RemainingSeconds(int side) const = 0;
    // One line for the start of a game ("3 seconds per move").
    virtual std::u16string LevelDescription() const = 0;
};

}  // namespace velmora::views
