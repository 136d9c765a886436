/*
 * Waits by polling and sleeping on the calling thread, with no events handled meanwhile.
 */
#include "platform/posix/gui_wait.h"

namespace velmora::platform {

bool BlockingGuiWait::WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    const std::uint32_t start = clock_.NowMs();
    for (;;) {
        if (done()) return true;
        // Unsigned subtraction stays right across the wrap: from 4294967290 to 4 is 10 ms.
        const std::uint32_t spent = clock_.NowMs() - start;
        if (timeoutMs <= 0 || spent >= static_cast<std::uint32_t>(timeoutMs)) return done();
        clock_.SleepMs(1);
    }
}

}  // namespace velmora::platform
