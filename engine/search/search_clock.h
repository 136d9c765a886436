// The clock of the search. Every elapsed time of the driver and the clock
// checks of the alpha-beta search go through here, so that tests can replace
// the time source with a fake one.
#pragma once

#include <cstdint>

using ClockSource = int64_t (*)();

// Milliseconds of the current source (EngineClockMs unless replaced).
int64_t SearchClockMs();

// nullptr restores the real clock.
void SetSearchClockForTesting(ClockSource source);
