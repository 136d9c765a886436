// The root of a search: the root ply record from the game position, the
// repetition keys of the game, and the evaluation set-up.
#pragma once

#include "board/context.h"
#include "board/position.h"

namespace eval {

// Rebuilds the context from the game position, fills the root record (keys,
// material, phase, signature, piece-square score), puts the game's locks since
// its last irreversible move (at most 100) on the key stack, and prepares the
// evaluation. The piece-square tables that make reads point at gEval's.
PlyRecord* PrepareRoot(SearchContext& ctx, const EnginePosition& game);

// A move after which no earlier position can recur.
bool IsIrreversible(Move move);

}  // namespace eval
