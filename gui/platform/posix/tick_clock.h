// The millisecond tick and sleep the clocks and the engine controller run on.
// Code takes a TickClock so that tests can hand in a clock they move by hand.
#pragma once

#include <cstdint>

namespace velmora::platform {

class TickClock {
  public:
    virtual ~TickClock() = default;
    // Milliseconds since an arbitrary start; wraps round after 2^32 ms, so
    // differences are taken in unsigned 32-bit arithmetic.
    virtual std::uint32_t NowMs() const = 0;
    virtual void SleepMs(int ms) const = 0;
};

// std::chrono::steady_clock; never jumps with the wall clock.
class SteadyTickClock final : public TickClock {
  public:
    std::uint32_t NowMs() const override;
    void SleepMs(int ms) const override;
};

// One steady clock for the whole program.
const TickClock& SystemTickClock();

}  // namespace velmora::platform
