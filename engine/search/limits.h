// The level of the next search, set by the command interpreter and by the
// time allotment of the search driver.
#pragma once

#include <atomic>
#include <cstdint>

enum LevelMode : int32_t {
    MoveTime = 0,
    FixedDepth = 1,
    MovesInTime = 2,
    GameInTime = 3,
};

constexpr int32_t kInfiniteDepth = 99;
constexpr int32_t kUnlimitedTime = 2147483647;

struct SearchLimits {
    int32_t mode = FixedDepth;
    int32_t maxDepth = 3;
    // Milliseconds. The driver changes these during a search while "ponderhit"
    // reads them from the host's thread, hence atomic.
    std::atomic<int32_t> targetTime{kUnlimitedTime};  // soft limit
    std::atomic<int32_t> maxTime{kUnlimitedTime};     // hard limit
    std::atomic<int32_t> baseTime{0};                 // target as first allotted
    std::atomic<int32_t> extraTime{0};                // added by unstable scores this iteration
    int32_t timeManaged = 0;                          // 1 in MovesInTime and GameInTime
    int32_t movesToGo = 0;
    int32_t movesTime = 0;
    int32_t movesIncrement = 0;
    int32_t gameTime = 0;
    int32_t gameIncrement = 0;
};

extern SearchLimits searchLimits;

// The level setter: MoveTime takes milliseconds, FixedDepth a depth; the two
// clock modes take no value (the interpreter stores their clock data). Any
// other mode is refused with "illegal level!" to the text sink.
void SetLevel(int32_t mode, int32_t value);

// Clears the clock data of the level (engine initialisation).
void ResetLevelClock();

// The level of "go infinite": FixedDepth at depth 99.
inline bool IsInfiniteLevel(const SearchLimits& limits) {
    return limits.mode == FixedDepth && limits.maxDepth == kInfiniteDepth;
}
