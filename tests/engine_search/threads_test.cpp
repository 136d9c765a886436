// "stop" and "ponderhit" from another thread while QuellarAnalyse runs.
// Run under ThreadSanitizer as well. Every wait is for a condition with a
// generous limit that only a hang reaches; the checks that something has
// not happened yet wait a short while for it, which load can only make
// less likely to fail.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "search/driver.h"
#include "search/limits.h"
#include "search/search_entry.h"
#include "search_fixture.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kHang = 60s;

// Polls until the condition holds; false only after the limit.
bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = kHang) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// QuellarAnalyse on a thread of its own, as the host's worker runs it.
class Analysis {
  public:
    Analysis(const std::string& goWords, int ponder) {
        QuellarSetPosition("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
        QuellarSetParam("Go Parameters", goWords.c_str());
        thread_ = std::thread([this, ponder] {
            QuellarAnalyse(ponder, 1);
            std::lock_guard lock(mutex_);
            done_ = true;
            finished_.notify_all();
        });
    }
    ~Analysis() {
        // Never leave a search running into the next test.
        while (!WaitDone(10ms)) QuellarStopAnalyse();
    }
    Analysis(const Analysis&) = delete;
    Analysis& operator=(const Analysis&) = delete;

    // Waits up to the limit for the analysis to return; joins it once.
    bool WaitDone(std::chrono::milliseconds limit) {
        {
            std::unique_lock lock(mutex_);
            if (!finished_.wait_for(lock, limit, [this] { return done_; })) return false;
        }
        if (thread_.joinable()) thread_.join();
        return true;
    }
    bool Done() {
        std::lock_guard lock(mutex_);
        return done_;
    }

  private:
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
};

bool ReachesState(SearchState state) {
    return Eventually([state] { return searchState.load() == state; });
}

bool LineReported() {
    return Eventually([] { return !searchLog.Lines().empty(); });
}

class ThreadsTest : public SearchTest {};

TEST_F(ThreadsTest, StopDuringAnInfiniteSearch) {
    Analysis analysis("infinite", 0);
    ASSERT_TRUE(ReachesState(SearchState::Searching));
    ASSERT_TRUE(LineReported());
    EXPECT_FALSE(analysis.WaitDone(100ms));  // infinite: it goes on
    QuellarStopAnalyse();
    ASSERT_TRUE(analysis.WaitDone(kHang));
    EXPECT_EQ(searchState.load(), SearchState::Idle);
}

TEST_F(ThreadsTest, StopDuringThePonderWait) {
    // A depth-2 ponder search finishes at once and then waits for the host.
    Analysis analysis("depth 2", 1);
    ASSERT_TRUE(ReachesState(SearchState::Pondering));
    ASSERT_TRUE(Eventually([] { return searchLog.MaxDepth() >= 2; }));
    EXPECT_FALSE(analysis.WaitDone(150ms));
    EXPECT_EQ(searchState.load(), SearchState::Pondering);
    QuellarStopAnalyse();
    ASSERT_TRUE(analysis.WaitDone(kHang));
}

TEST_F(ThreadsTest, PonderhitWithTimeLeftContinuesAsATimedSearch) {
    // One minute on the clock: about a second of target time.
    Analysis analysis("wtime 60000 btime 60000", 1);
    ASSERT_TRUE(ReachesState(SearchState::Pondering));
    ASSERT_TRUE(LineReported());
    QuellarPonderingOff();
    EXPECT_EQ(searchState.load(), SearchState::Searching);
    // Not told to end at once; it ends by its own clock, without a stop.
    EXPECT_FALSE(stopRequested.load());
    ASSERT_TRUE(analysis.WaitDone(kHang));
    EXPECT_FALSE(searchLog.Lines().empty());
}

TEST_F(ThreadsTest, PonderhitWithoutTimeLeftEndsTheSearch) {
    // One second on the clock: a target of a few dozen milliseconds, spent
    // while pondering.
    Analysis analysis("wtime 1000 btime 1000", 1);
    ASSERT_TRUE(ReachesState(SearchState::Pondering));
    ASSERT_TRUE(Eventually([] {
        const int64_t allowance =
            int64_t{searchLimits.extraTime.load()} + searchLimits.targetTime.load();
        return EngineClockMs() - driverShared.searchStartMs.load() >= allowance;
    }));
    QuellarPonderingOff();
    EXPECT_NE(searchState.load(), SearchState::Pondering);
    ASSERT_TRUE(analysis.WaitDone(kHang));
}

// The engine drops a ponderhit that finds no ponder search; a host must not
// send it before the search has begun (or must send it again).
TEST_F(ThreadsTest, PonderhitWithoutAPonderSearchIsIgnored) {
    QuellarSetPosition("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
    QuellarSetDepth(2);
    QuellarAnalyse(0, 1);
    QuellarPonderingOff();
    EXPECT_EQ(searchState.load(), SearchState::Idle);
}

// The host retries "stop" until the analysis has returned; even a stop that
// lands before the driver has started (and is cleared there) cannot keep an
// infinite analysis running.
TEST_F(ThreadsTest, RepeatedStopEndsAnInfiniteAnalysisStartedJustNow) {
    for (int round = 0; round < 5; ++round) {
        Analysis analysis("infinite", 0);
        bool done = false;
        const auto end = std::chrono::steady_clock::now() + kHang;
        while (!done && std::chrono::steady_clock::now() < end) {
            QuellarStopAnalyse();
            done = analysis.WaitDone(12ms);
        }
        EXPECT_TRUE(done) << round;
    }
}

}  // namespace
