// "stop" and "ponderhit" from another thread while QuellarAnalyse runs.
// Run under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "search/driver.h"
#include "search/search_entry.h"
#include "search_fixture.h"

namespace {

using namespace std::chrono_literals;

class Analysis {
  public:
    Analysis(const std::string& goWords, int ponder) {
        QuellarSetPosition("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
        QuellarSetParam("Go Parameters", goWords.c_str());
        thread_ = std::thread([this, ponder] {
            QuellarAnalyse(ponder, 1);
            done_ = true;
        });
    }
    ~Analysis() {
        if (thread_.joinable()) {
            while (!done_) {
                QuellarStopAnalyse();
                std::this_thread::sleep_for(10ms);
            }
            thread_.join();
        }
    }
    bool Done() const { return done_; }
    // Waits up to the limit for the analysis to return.
    bool WaitDone(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done_ && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(2ms);
        if (done_) thread_.join();
        return !thread_.joinable();
    }
    void WaitForState(SearchState state) {
        for (int i = 0; i < 2000 && searchState.load() != state; ++i)
            std::this_thread::sleep_for(1ms);
    }

  private:
    std::thread thread_;
    std::atomic<bool> done_{false};
};

class ThreadsTest : public SearchTest {};

TEST_F(ThreadsTest, StopDuringAnInfiniteSearch) {
    Analysis analysis("infinite", 0);
    analysis.WaitForState(SearchState::Searching);
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(analysis.Done());
    QuellarStopAnalyse();
    EXPECT_TRUE(analysis.WaitDone(2000ms));
    EXPECT_FALSE(searchLog.Lines().empty());
    EXPECT_EQ(searchState.load(), SearchState::Idle);
}

TEST_F(ThreadsTest, StopDuringThePonderWait) {
    // A depth-2 ponder search finishes at once and then waits for the host.
    Analysis analysis("depth 2", 1);
    analysis.WaitForState(SearchState::Pondering);
    std::this_thread::sleep_for(150ms);
    EXPECT_FALSE(analysis.Done());
    QuellarStopAnalyse();
    EXPECT_TRUE(analysis.WaitDone(2000ms));
}

TEST_F(ThreadsTest, PonderhitWithTimeLeftContinuesAsATimedSearch) {
    // One minute on the clock: about a second of target time.
    Analysis analysis("wtime 60000 btime 60000", 1);
    analysis.WaitForState(SearchState::Pondering);
    std::this_thread::sleep_for(50ms);
    QuellarPonderingOff();
    EXPECT_EQ(searchState.load(), SearchState::Searching);
    // Still thinking right after the hit, done within the hard limit.
    EXPECT_FALSE(analysis.WaitDone(10ms));
    EXPECT_TRUE(analysis.WaitDone(20000ms));
    EXPECT_FALSE(searchLog.Lines().empty());
}

TEST_F(ThreadsTest, PonderhitWithoutTimeLeftEndsTheSearch) {
    // One second on the clock: the 28 ms target is long spent after pondering.
    Analysis analysis("wtime 1000 btime 1000", 1);
    analysis.WaitForState(SearchState::Pondering);
    std::this_thread::sleep_for(300ms);
    QuellarPonderingOff();
    EXPECT_TRUE(analysis.WaitDone(1000ms));
}

// The host retries "stop" until the analysis has returned; even a stop that
// lands before the driver has started (and is cleared there) cannot keep an
// infinite analysis running.
TEST_F(ThreadsTest, RepeatedStopEndsAnInfiniteAnalysisStartedJustNow) {
    for (int round = 0; round < 5; ++round) {
        Analysis analysis("infinite", 0);
        int tries = 0;
        while (!analysis.Done() && tries < 21 * 4) {
            QuellarStopAnalyse();
            std::this_thread::sleep_for(12ms);
            ++tries;
        }
        EXPECT_TRUE(analysis.WaitDone(1000ms)) << round;
    }
}

}  // namespace
