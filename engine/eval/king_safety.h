// King safety: one king against the other side's attack, from the point of
// view of the king's owner (higher is safer).
#pragma once

#include <cstdint>

#include "board/context.h"
#include "eval/pawn_structure.h"

namespace eval {

// King-safety constants.
// Queen alone next to the king, by the defenders of the square (4 or more: last).
inline constexpr int32_t kQueenNearKing[5] = {-5, -5, -4, -2, -2};
// Queen in contact (backed up or with company), by the defenders of the square.
inline constexpr int32_t kQueenContact[5] = {-20, -20, -10, -5, -2};
// Pawn shelter by its count (a pawn in front counts twice); 4 or more: 0.
inline constexpr int32_t kShelter[5] = {-50, -35, -25, -12, 0};
// By the number of distinct attacking pieces 0..13; more take the last value.
inline constexpr int32_t kAttackers[14] = {6,   2,   -3,  -9,  -16, -24,  -33,
                                           -43, -54, -66, -79, -93, -108, -124};

struct KingSafetyInput {
    const SearchContext* ctx;
    PlyRecord* ply;  // its threat flag may be raised
    const PawnHashEntry* pawns;
    int side;  // the king's owner
    bool endgameLike;
};

int32_t KingSafetyOf(const KingSafetyInput& in);

}  // namespace eval
