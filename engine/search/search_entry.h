// Where the command interpreter and the search driver meet. "go" fills the
// level (search/limits.h) and the words below, then calls RunSearchDriver in
// the caller's thread; "stop" and "ponderhit" arrive from another thread and
// touch only the atomic words here (and the atomic times of the level).
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "board/types.h"
// SpeedCalibrationRounds(): the clock-check intervals are 2x (short) and
// 10x (long) that many nodes.
#include "interface/speed_calibration.h"

enum class SearchState : int32_t { Idle = 0, Searching = 1, Pondering = 2 };

extern std::atomic<SearchState> searchState;
// Set by "stop" (and "quit" during a search) and by the driver's own time
// checks; the driver clears it when a search starts.
extern std::atomic<bool> stopRequested;

// Side to move at the root of the current search.
extern int rootSideToMove;

// "searchmoves" of the current "go": at most kMaxSearchMoves, cleared at every "go".
constexpr int kMaxSearchMoves = 220;
extern std::vector<Move> searchMoves;

// Driver state that "ponderhit" reads from the host's thread. The driver
// writes them; the interpreter only reads.
struct DriverSharedState {
    std::atomic<bool> onlyMove{false};         // the root has exactly one legal move
    std::atomic<bool> scoreStable{true};       // the score has not dropped
    std::atomic<bool> firstMoveSearch{false};  // the iteration's first root move is searched
    std::atomic<int64_t> searchStartMs{0};     // EngineClockMs() when the search started
};
extern DriverSharedState driverShared;

// Monotonic milliseconds; the search start and every elapsed time use it.
int64_t EngineClockMs();

struct SearchOutcome {
    Move bestMove = kNoMove;
    Move ponderMove = kNoMove;
};

// Runs one search on the current game position with the current level and
// returns the best move (kNoMove when there is none) and the move to ponder on.
// Keeps a ponder search alive until "ponderhit" or "stop".
SearchOutcome RunSearchDriver();
