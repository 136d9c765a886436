/*
 * Decides whether a running search stops, testing the hard limit first, so that an unstable score
 * can put off only the soft one.
 */
#include "search/time_check.h"

#include "search/limits.h"
#include "search/search_entry.h"

bool OutOfTime(int64_t elapsedMs, TimeCheckPoint where) {
    const int64_t maxTime = searchLimits.maxTime.load(std::memory_order_relaxed);
    if (elapsedMs >= maxTime) return true;
    // Summed in 64 bits: an unlimited target of 2147483647 plus extra time would overflow 32.
    int64_t soft = int64_t{searchLimits.extraTime.load(std::memory_order_relaxed)} +
                   searchLimits.targetTime.load(std::memory_order_relaxed);
    if (where == TimeCheckPoint::InsideTree)
        soft += searchLimits.baseTime.load(std::memory_order_relaxed);
    return elapsedMs >= soft && driverShared.scoreStable.load(std::memory_order_relaxed);
}
