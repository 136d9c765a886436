/*
 * Supplies the tick and sleep from the standard library's steady clock and thread sleep.
 */
#include "platform/posix/tick_clock.h"

#include <chrono>
#include <thread>

namespace velmora::platform {

std::uint32_t SteadyTickClock::NowMs() const {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // Keeping the low 32 bits produces the wrap that callers allow for with unsigned differences.
    return static_cast<std::uint32_t>(ms.count());
}

void SteadyTickClock::SleepMs(int ms) const {
    // Zero and negative times return at once.
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

const TickClock& SystemTickClock() {
    static const SteadyTickClock clock;
    return clock;
}

}  // namespace velmora::platform
