// The search driver: root preparation, iterative deepening with aspiration
// windows (single line or MultiPV), the time allotment and the stop rules,
// pondering and the ponder move.
#pragma once

#include <cstdint>

#include "board/context.h"
#include "search/limits.h"

// Target, max, base and extra time from the level (time managed levels).
void AllotTime(SearchLimits& limits, bool ponder);

// Hard limit in milliseconds for a reserve percent.
int32_t MaxTime(const SearchLimits& limits, int32_t percent);

// Reserve percent after a score change d (a falling score gives more time).
int32_t ReservePercent(const SearchLimits& limits, int32_t d);

// The per-iteration settings of the alpha-beta search for depth d.
void SetIterationSettings(int32_t d);

// Ply limit handed to the search for an iteration depth.
int32_t SelectiveDepthLimit(int32_t depth, int32_t selectivity);

// Legal root moves into ctx.rootMoves (captures first), scored; returns the count.
int BuildRootList(SearchContext& ctx, PlyRecord* root);

// Stable, descending by score, the previous best move first.
void SortRootList(MoveListEntry* list, int count, Move previousBest);

// Easy-move, MultiPV and statistics of the last search, for tests and the bench.
struct DriverStatistics {
    int32_t lastCompletedDepth = 0;
    int32_t rootScore = 0;
    uint64_t nodes = 0;
    int64_t elapsedMs = 0;
    bool searched = false;
};
extern DriverStatistics gDriverStatistics;
