// The game clock as its view reads it.
#pragma once

#include <cstdint>

namespace velmora::views {

class ClockReadout {
  public:
    virtual ~ClockReadout() = default;
    // Sides as the clock counts them: 1 White, 0 Black.
    virtual std::uint32_t UsedMs(int side) const = 0;
    virtual std::uint32_t MoveMs(int side) const = 0;
    virtual bool Running() const = 0;
};

}  // namespace velmora::views
