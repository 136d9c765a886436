// The recursive search below the root: fail-soft principal variation search
// with the two-tier transposition table, null move, multi-cut, futility,
// extensions, killers and history, and the quiescence search.
#pragma once

#include <cstdint>

#include "board/context.h"
#include "search/scores.h"

// Per-iteration settings the driver hands to the search.
struct IterationSettings {
    int32_t depth = 1;                // iteration depth D
    int32_t selectiveDepthLimit = 2;  // plies
    int32_t nullMoveMinPly = 0;
    int32_t deepReductionThreshold = 4;
    bool futilityPermitted = false;
    int32_t rootMaterialDifference = 0;  // White - Black at the root
    int32_t lateReductionPly = 99;
    int32_t checkExtensionPlyLimit = 99;
    bool combinationSearch = false;
    bool activeStyleSearch = false;
    bool pawnEndingExtension = false;
    int32_t drawShift = 1;
    bool endgamePhase = false;
};

// Clock state of the search (thread 0 only).
struct SearchClockState {
    uint64_t nextCheck = 0;
    uint64_t shortInterval = 1000;
    uint64_t longInterval = 5000;
    uint32_t checks = 0;
    int64_t startMs = 0;  // SearchClockMs() at the search start
};

extern IterationSettings gIteration;
extern SearchClockState gClock;

// PlyRecord flag bits of the search (above the position flags).
constexpr uint32_t kMateThreatBit = 2048;
constexpr uint32_t kUpperBoundBit = 4096;
constexpr uint32_t kLowerBoundBit = 8192;
constexpr uint32_t kCombinationBit = 16384;

// Sets the clock intervals from the speed calibration.
void InitSearchClock(int64_t calibrationRounds, int64_t startMs);

// The score of the node from its side to move's view. nullMoveAllowed is 0 in
// the child of a null move; mateExtensions counts the mate-threat extensions
// made on the path (0 at the root).
int32_t Search(SearchContext& ctx, PlyRecord* node, int32_t alpha, int32_t beta, int32_t depth,
               int nullMoveAllowed, int mateExtensions);
// qDepth is 0 at the first quiescence ply, then -1, -2, ...
int32_t Quiescence(SearchContext& ctx, PlyRecord* node, int32_t alpha, int32_t beta,
                   int32_t qDepth);

// 1 when the lock occurs count times among the keys of the same side to move
// since the ply's repetition base.
bool Repetition(const SearchContext& ctx, const PlyRecord* P, uint32_t lock, int count);

// Raises a history counter by 2^d (below 2^29), else by 1; it never wraps.
void BumpHistory(uint32_t& counter, int32_t d);
