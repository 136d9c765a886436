// The short waits of the GUI thread (a stop that the engine needs a moment
// for, a request's hand-over to the worker). A model waits through this seam:
// here the plain blocking form; the windowed program passes one that keeps
// its windows painted meanwhile: a local event loop that processes events
// without user input (QEventLoop::ExcludeUserInputEvents) in short slices
// until `done` holds or the time is up. Queued calls may run inside such a
// wait, the engine controller's posted moves among them; the controller's
// request numbers make a post that arrives there harmless.
#pragma once

#include <functional>

#include "platform/posix/tick_clock.h"

namespace velmora::platform {

class GuiWait {
  public:
    virtual ~GuiWait() = default;
    // Returns as soon as `done` holds, or after `timeoutMs` milliseconds;
    // the result is `done` at the end. `done` is called on the waiting
    // thread only and must be cheap: it is polled.
    virtual bool WaitUntil(const std::function<bool()>& done, int timeoutMs) = 0;
};

// Polls `done` every millisecond, sleeping in between.
class BlockingGuiWait final : public GuiWait {
  public:
    explicit BlockingGuiWait(const TickClock& clock = SystemTickClock()) : clock_(clock) {}
    bool WaitUntil(const std::function<bool()>& done, int timeoutMs) override;

  private:
    const TickClock& clock_;
};

}  // namespace velmora::platform
