// The engine-wide level record, its setter and the words that the interpreter
// and the search driver share across threads.
#include <chrono>

#include "interface/text_sink.h"
#include "search/limits.h"
#include "search/search_entry.h"

SearchLimits searchLimits;

std::atomic<SearchState> searchState{SearchState::Idle};
std::atomic<bool> stopRequested{false};
int rootSideToMove = 0;
std::vector<Move> searchMoves;
DriverSharedState driverShared;

// The steady clock never runs backwards, so the difference of two readings is a valid elapsed
// time; a single reading says nothing about the time of day.
int64_t EngineClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Each valid mode writes all four limit fields, so no limit of the previous level survives a
// change of mode. An unknown mode returns before anything is written and leaves the old level in
// force.
void SetLevel(int32_t mode, int32_t value) {
    switch (mode) {
        case MoveTime:
            searchLimits.targetTime = value;
            searchLimits.maxTime = value;
            searchLimits.maxDepth = kInfiniteDepth;
            searchLimits.timeManaged = 0;
            break;
        case FixedDepth:
            searchLimits.targetTime = kUnlimitedTime;
            searchLimits.maxTime = kUnlimitedTime;
            searchLimits.maxDepth = value;
            searchLimits.timeManaged = 0;
            break;
        case MovesInTime:
        case GameInTime:
            // These two modes ignore value.
            searchLimits.targetTime = 0;
            searchLimits.maxTime = 0;
            searchLimits.maxDepth = kInfiniteDepth;
            searchLimits.timeManaged = 1;
            break;
        default:
            SendToTextSink("illegal level!");
            return;
    }
    searchLimits.mode = mode;
    searchLimits.baseTime = 0;
    searchLimits.extraTime = 0;
}

// Clears the five clock figures that SetLevel leaves alone; a full reset of the level needs both
// calls.
void ResetLevelClock() {
    searchLimits.movesToGo = 0;
    searchLimits.movesTime = 0;
    searchLimits.movesIncrement = 0;
    searchLimits.gameTime = 0;
    searchLimits.gameIncrement = 0;
}
