// The static evaluation in three stages of rising cost: the incremental fast
// score, the main evaluation (cache, pawn structure, knowledge terms), and the
// mobility and centre stage.
#pragma once

#include <cstdint>

#include "board/context.h"
#include "search/scores.h"

namespace eval {

// Lazy-evaluation bounds of one search: the largest and smallest main-stage
// result seen, per side to move, and the mobility-stage extremes (White's view).
struct LazyMargins {
    int32_t positionalMax[2];
    int32_t positionalMin[2];
    int32_t mobilityMax;
    int32_t mobilityMin;
};
extern LazyMargins gMargins;

// The window of an evaluation whose result must be complete (no lazy cut).
constexpr int32_t kFullWindow = kInfiniteScore;

// material[side] - material[opponent] - drawOffset[side] + pst score.
int32_t FastEvaluation(const PlyRecord& ply);

// Score for the side to move. updateMargins >= 0 lets this call widen the
// lazy bounds.
int32_t Evaluate(SearchContext& ctx, PlyRecord& ply, int32_t alpha, int32_t beta,
                 int32_t updateMargins);

// The positional part for the side to move; sets drawFlag when a recognizer
// declares a draw.
int32_t EvaluateMain(SearchContext& ctx, PlyRecord& ply, int32_t fast, int32_t alpha, int32_t beta,
                     bool& drawFlag, bool noCache, int32_t updateMargins);

// Search start: bounds reset, the root evaluated with the full window, then
// widened (positional by 100, mobility by 30) and pulled through 0.
void ResetLazyMargins(SearchContext& ctx, PlyRecord& root);

// Bishop mobility on s with the ply's pawns (cached by pawn structure).
int32_t BishopMobility(SearchContext& ctx, const PlyRecord& ply, const uint64_t enemyPawnAttacks,
                       Square s, int side);

}  // namespace eval
