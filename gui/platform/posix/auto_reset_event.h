// An event that stays set until one wait takes it: one Set releases exactly
// one waiter (or the next wait, when nobody is waiting yet).
#pragma once

#include <condition_variable>
#include <mutex>

namespace velmora::platform {

class AutoResetEvent {
  public:
    AutoResetEvent() = default;
    AutoResetEvent(const AutoResetEvent&) = delete;
    AutoResetEvent& operator=(const AutoResetEvent&) = delete;

    void Set();
    // Waits until the event is set and clears it.
    void Wait();
    // The same for at most `timeoutMs` milliseconds; false when it timed out
    // (the event is then left as it was: not set).
    bool WaitFor(int timeoutMs);
    // Takes the event when it is set, without waiting.
    bool TryWait();

  private:
    std::mutex mutex_;
    std::condition_variable signalled_;
    bool set_ = false;
};

}  // namespace velmora::platform
