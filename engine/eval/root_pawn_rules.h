// Root pawn rules and opening patterns: pawn storms, majorities, shelter and
// levers written into the pawn tables, and the opening-pattern flags with
// their table changes. They run on tables already built for the root.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "eval/eval_setup.h"

namespace eval {

// Storms, majorities, shelter and levers; sets pawnTableCorrection so that the
// root itself scores as without these rules. Sets opening-pattern flags 1, 2.
void ApplyRootPawnRules(const uint8_t board[kBoardBytes], const RootCensus& census,
                        uint32_t phaseFlags);

// Opening-pattern flags 4, 8 and 16.
void DetectOpeningPatterns(const uint8_t board[kBoardBytes], const RootCensus& census,
                           uint32_t phaseFlags, int rootSide);

// Table changes of the opening-pattern flags.
void ApplyOpeningPatterns(const uint8_t board[kBoardBytes], int rootSide);

}  // namespace eval
