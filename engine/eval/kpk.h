// King and pawn against king, decided by rules on the coordinates of the three
// pieces rather than by a table.
#pragma once

#include <cstdint>

#include "board/types.h"

namespace eval {

constexpr int32_t kKpkWin = 500;

// 500 when the side with the pawn wins, 0 when the position is drawn. Squares
// are absolute; the caller negates the value for a Black pawn.
int32_t KpkValue(int sideToMove, int pawnSide, Square attackingKing, Square defendingKing,
                 Square pawn);

// Normalised coordinates (files and ranks 1..8, pawn on files a-d moving up).
int KpkAttackerToMove(int pf, int pr, int af, int ar, int df, int dr);
int KpkDefenderToMove(int pf, int pr, int af, int ar, int df, int dr);

}  // namespace eval
