// The POSIX services the engine controller runs on.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/posix/auto_reset_event.h"
#include "platform/posix/free_memory.h"
#include "platform/posix/gui_wait.h"
#include "platform/posix/thread_priority.h"
#include "platform/posix/tick_clock.h"
#include "support/temp_dir.h"

namespace velmora::platform {
namespace {

// Sets are not counted: the event is either set or not, and a wait that succeeds clears it. Two
// sets therefore give one true answer, and the later calls, which do not block, say false.
TEST(AutoResetEventTest, OneSetIsTakenByOneWaitOnly) {
    AutoResetEvent event;
    EXPECT_FALSE(event.TryWait());
    event.Set();
    event.Set();  // a second set before a wait adds nothing
    EXPECT_TRUE(event.WaitFor(0));
    EXPECT_FALSE(event.WaitFor(0));
    EXPECT_FALSE(event.TryWait());
}

TEST(AutoResetEventTest, EachSetReleasesExactlyOneWaitingThread) {
    AutoResetEvent event;
    AutoResetEvent returned;
    std::atomic<int> released{0};
    auto waiter = [&] {
        event.Wait();
        // Counted before `returned` is set, so once the main thread gets through its wait the
        // count already includes this waiter.
        ++released;
        returned.Set();
    };
    std::thread a(waiter), b(waiter);
    event.Set();
    // The second set must not come before the first was taken. Two sets in a row would merge into
    // one, leaving a thread in Wait() and the join below hanging.
    ASSERT_TRUE(returned.WaitFor(10000));
    // The set went to one waiter; the event is used up, nobody else can take it.
    EXPECT_FALSE(event.TryWait());
    EXPECT_EQ(released.load(), 1);
    event.Set();
    ASSERT_TRUE(returned.WaitFor(10000));
    a.join();
    b.join();
    EXPECT_EQ(released.load(), 2);
}

TEST(AutoResetEventTest, TimedWaitSeesASetFromAnotherThread) {
    AutoResetEvent event;
    std::thread setter([&] { event.Set(); });
    // The setter may run before or after this wait begins. Both orders must give true, because a
    // set made early is kept for the next wait.
    EXPECT_TRUE(event.WaitFor(10000));
    setter.join();
}

TEST(FreeMemoryTest, ReadsMemAvailable) {
    struct {
        const char* text;
        std::optional<std::uint64_t> bytes;
    } const rows[] = {
        {"MemTotal:       24000000 kB\nMemFree:  100 kB\nMemAvailable:   16384000 kB\n",
         std::uint64_t{16384000} * 1024},
        {"MemAvailable:\t2048 kB", std::uint64_t{2048} * 1024},
        {"MemAvailable: 2048 kB\r\n", std::uint64_t{2048} * 1024},
        {"MemFree: 100 kB\n", std::nullopt},  // an old kernel without the line
        {"MemAvailable: many kB\n", std::nullopt},
        {"MemAvailable: 99999999999999999999 kB\n", std::nullopt},
        {"MemAvailable: 12 MB\n", std::nullopt},
        {"", std::nullopt},
    };
    // A result is bytes, so the kB figure is multiplied by 1024. Text that is absent, not a
    // number, in another unit or too large for 64 bits gives nullopt rather than 0.
    for (const auto& row : rows) EXPECT_EQ(ParseMemAvailable(row.text), row.bytes) << row.text;
}

TEST(FreeMemoryTest, FromAFileAndFromThisMachine) {
    test_support::TempDir dir;
    test_support::WriteBytes(dir / "meminfo", "MemAvailable: 3 kB\n");
    EXPECT_EQ(ProcMeminfo(dir / "meminfo").AvailableBytes(), 3072u);
    EXPECT_EQ(ProcMeminfo(dir / "missing").AvailableBytes(), std::nullopt);
    const auto here = SystemFreeMemory().AvailableBytes();
    ASSERT_TRUE(here.has_value());
    EXPECT_GT(*here, 0u);
}

int NiceOfThisThread() {
    // On Linux the nice value belongs to a thread, so the thread id is passed instead of the
    // process id.
    return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
}

TEST(ThreadPriorityTest, LowersTheCallingThreadOnly) {
    const int before = NiceOfThisThread();
    int inside = 0, after = 0;
    bool lowered = false;
    std::thread worker([&] {
        const int start = NiceOfThisThread();
        lowered = SystemThreadPriority().LowerCallingThread(3);
        after = NiceOfThisThread();
        inside = start;
    });
    // The plain variables written by the worker may be read only after this join.
    worker.join();
    EXPECT_TRUE(lowered);
    // 19 is the highest nice value Linux allows: a start at 18 ends at 19, not 21.
    EXPECT_EQ(after, std::min(inside + 3, 19));
    EXPECT_EQ(NiceOfThisThread(), before);
}

TEST(TickClockTest, SteadyAndSleeping) {
    const TickClock& clock = SystemTickClock();
    const std::uint32_t start = clock.NowMs();
    clock.SleepMs(5);
    // Unsigned subtraction stays right when the 32-bit counter wraps: from 4294967294 to 3 is 5
    // ms.
    EXPECT_GE(clock.NowMs() - start, 5u);
}

TEST(GuiWaitTest, ReturnsWhenTheConditionHoldsOrTheTimeIsUp) {
    BlockingGuiWait wait;
    std::atomic<bool> flag{false};
    std::thread setter([&] { flag = true; });
    EXPECT_TRUE(wait.WaitUntil([&] { return flag.load(); }, 60000));
    setter.join();
    int polls = 0;
    EXPECT_FALSE(wait.WaitUntil(
        [&] {
            ++polls;
            return false;
        },
        5));
    EXPECT_GE(polls, 2);  // asked again at the end
}

}  // namespace
}  // namespace velmora::platform
