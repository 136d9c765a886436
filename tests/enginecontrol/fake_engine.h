// An engine library stand-in: records the calls the controller makes and
// searches only as far as the test lets it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "enginecontrol/engine_api.h"
#include "platform/posix/free_memory.h"

namespace velmora::enginecontrol::testing {

// Turns each position, level, parameter and analyse call into a line of text in one ordered list,
// while starts, quits, stops and ponder hits are kept in fields of their own. Analyse blocks its
// caller as a real search would: it reports through the callbacks given to Init, then sleeps until
// another thread calls StopAnalyse or Release. One mutex guards the list and the search flags, and
// one condition variable announces changes of the flags, which is also how WaitSearching follows a
// search from outside. A second small class answers the free memory question with a fixed number.
class FakeEngine final : public EngineApi {
  public:
    std::int32_t Init(std::int32_t hashKB, const EngineCallbacks* callbacks,
                      const char* directory) override {
        // The size is noted before it is judged, so refused attempts appear in initSizes too.
        initSizes.push_back(hashKB);
        this->callbacks = *callbacks;
        this->directory = directory;
        return acceptHash(hashKB) ? hashKB : -1;
    }
    void Quit() override { ++quits; }
    void SetStartPosition() override { Record("startpos"); }
    void SetPosition(const char* fen) override { Record(std::string("fen ") + fen); }
    void EnterMove(const char* move) override { Record(std::string("move ") + move); }
    void SetBlitz(std::int32_t s, std::int32_t inc) override {
        Record("blitz " + std::to_string(s) + " " + std::to_string(inc));
    }
    void SetTime(std::int32_t moves, std::int32_t s, std::int32_t inc) override {
        Record("time " + std::to_string(moves) + " " + std::to_string(s) + " " +
               std::to_string(inc));
    }
    void SetDepth(std::int32_t d) override { Record("depth " + std::to_string(d)); }
    void SetInfinite() override { Record("infinite"); }

    // Reports `line` and then searches until stopped (or, with
    // `finishAtOnce`, returns).
    void Analyse(std::int32_t ponder, std::int32_t multiPv) override {
        Record("analyse " + std::to_string(ponder) + " " + std::to_string(multiPv));
        std::unique_lock lock(mutex_);
        stopRequested_ = false;
        searching_ = true;
        changed_.notify_all();
        // The callbacks run without the lock, since one that called StopAnalyse or Calls would
        // otherwise block on the mutex this thread holds. A stop made from a callback is not lost:
        // the flag is set and the wait below ends at once.
        lock.unlock();
        if (callbacks.onDepth) callbacks.onDepth(1, 1);
        if (!line.empty() && callbacks.onLine) callbacks.onLine(line.c_str(), 15);
        lock.lock();
        if (!finishAtOnce)
            changed_.wait(lock, [&] { return (stopRequested_ && !ignoreStops) || released_; });
        // Used up here, so the next search that ignores stops needs a Release of its own.
        released_ = false;
        searching_ = false;
        changed_.notify_all();
    }
    void StopAnalyse() override {
        std::lock_guard lock(mutex_);
        ++stops;
        stopRequested_ = true;
        changed_.notify_all();
    }
    void PonderingOff() override { ++ponderHits; }
    void SetParam(const char* name, const char* value) override {
        Record(std::string("param ") + name + "=" + value);
    }

    // Ends a search that ignores stops.
    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    bool WaitSearching(bool searching) {
        std::unique_lock lock(mutex_);
        // The limit turns a search that never starts or ends into a false result instead of a
        // hanging test.
        return changed_.wait_for(lock, std::chrono::seconds(60),
                                 [&] { return searching_ == searching; });
    }
    std::vector<std::string> Calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    void ClearCalls() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }

    // A test replaces this to refuse some sizes; Init then returns -1 for them.
    std::function<bool(std::int32_t)> acceptHash = [](std::int32_t) { return true; };
    std::vector<std::int32_t> initSizes;
    EngineCallbacks callbacks{};
    std::string directory;
    std::string line = "e2e4 e7e5";
    std::atomic<bool> finishAtOnce{false};
    std::atomic<bool> ignoreStops{false};
    std::atomic<int> stops{0};
    std::atomic<int> ponderHits{0};
    int quits = 0;

  private:
    void Record(std::string call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> calls_;
    bool stopRequested_ = false;
    bool searching_ = false;
    bool released_ = false;
};

class FixedFreeMemory final : public platform::FreeMemory {
  public:
    std::optional<std::uint64_t> AvailableBytes() const override { return bytes; }
    // 2^34 bytes is 16 GiB; an empty optional makes the amount unknown.
    std::optional<std::uint64_t> bytes = std::uint64_t{1} << 34;
};

}  // namespace velmora::enginecontrol::testing
