/*
 * Guards one flag with a mutex and a condition variable. Set raises the flag, and the wait that
 * sees it lowers it under the same lock, so no two waits take one set. Sets do not add up: two
 * before a wait release one wait.
 */
#include "platform/posix/auto_reset_event.h"

#include <chrono>

namespace velmora::platform {

void AutoResetEvent::Set() {
    {
        std::lock_guard lock(mutex_);
        set_ = true;
    }
    // One set releases one wait, so waking one waiter is enough.
    signalled_.notify_one();
}

void AutoResetEvent::Wait() {
    std::unique_lock lock(mutex_);
    // The predicate covers a Set that came before the wait and wake-ups without a Set.
    signalled_.wait(lock, [this] { return set_; });
    set_ = false;
}

bool AutoResetEvent::WaitFor(int timeoutMs) {
    std::unique_lock lock(mutex_);
    // A negative timeout counts as 0, which makes the call a mere check.
    if (!signalled_.wait_for(lock, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs),
                             [this] { return set_; }))
        return false;
    set_ = false;
    return true;
}

bool AutoResetEvent::TryWait() {
    std::lock_guard lock(mutex_);
    const bool was = set_;
    set_ = false;
    return was;
}

}  // namespace velmora::platform
