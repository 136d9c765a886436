// The GUI thread's short waits: a local event loop that keeps every window
// painted (timers, repaints, posted calls from other threads) but handles no
// user input meanwhile; the input waits and arrives once the wait is over.
#pragma once

#include <functional>

namespace velmora::platform {

class PaintedWait {
  public:
    // Lets `ms` milliseconds pass.
    static void For(int ms);
    // Returns as soon as `done` holds, or after `timeoutMs`; the result is
    // `done` at the end. `done` is polled on this thread.
    static bool Until(const std::function<bool()>& done, int timeoutMs);
};

}  // namespace velmora::platform
