/*
 * Reads time through a swappable atomic pointer, copied once per call so that the null test and
 * the call see the same source.
 */
#include "search/search_clock.h"

#include <atomic>

#include "search/search_entry.h"

namespace {
std::atomic<ClockSource> clockSource{nullptr};
}

int64_t SearchClockMs() {
    const ClockSource source = clockSource.load(std::memory_order_relaxed);
    return source != nullptr ? source() : EngineClockMs();
}

void SetSearchClockForTesting(ClockSource source) {
    clockSource.store(source);
}
