#include "platform/posix/thread_priority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace velmora::platform {

bool PosixThreadPriority::LowerCallingThread(int steps) const {
    // On Linux the "process" that setpriority names may be a single thread:
    // its thread id changes the nice value of that thread alone.
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, tid);
    if (now == -1 && errno != 0) return false;
    int wanted = now + steps;
    if (wanted > 19) wanted = 19;
    return ::setpriority(PRIO_PROCESS, tid, wanted) == 0;
}

const ThreadPriority& SystemThreadPriority() {
    static const PosixThreadPriority priority;
    return priority;
}

}  // namespace velmora::platform
