// The piece-square tables, rebuilt for every search from the root position.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "eval/eval_setup.h"

namespace eval {

// a1 <-> a8: keeps the file, rank r becomes 9 - r.
constexpr Square Mirror(Square s) {
    return SquareAt(FileOf(s), 9 - RankOf(s));
}

// Base tables by phase, the single-square rules for the root's structure,
// then the root pawn rules and opening-pattern detection. Writes gEval.pst,
// pawnTableCorrection and the kings' transition marks.
void BuildPieceSquareTables(const uint8_t board[kBoardBytes], int rootSide, uint32_t rootFlags,
                            const RootCensus& census, uint32_t phaseFlags);

// Differences of the king and pawn tables that the king and pawn terms use.
void BuildKingCorrections();

// Shifts whole tables by the piece-value options.
void ApplyPieceValues();

// Table sum of the side's pieces (king included) minus the opponent's, with
// the pawn-table correction added for White and subtracted for Black.
int32_t RootPstScore(const uint8_t board[kBoardBytes], int side);

}  // namespace eval
