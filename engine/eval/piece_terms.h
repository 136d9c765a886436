// Piece and pattern terms of the main evaluation: per-piece terms while the
// piece lists are walked, the post-loop pawn and rook terms, the bishop colour
// and opening-pattern terms, and the king terms after king safety.
#pragma once

#include <cstdint>

#include "eval/knowledge_hooks.h"

namespace eval {

// Piece-term constants.
// Rook constants: [0] outside an endgame phase of the root, [1] in one.
struct RookConstants {
    int32_t seventhKingOnSeventh, seventhKingOnEighth, onFirstRank, onSeventhRank, onHalfOpenFile,
        onOpenFile;
};
inline constexpr RookConstants kRookConstants[2] = {{12, 14, 5, 28, 7, 10}, {5, 24, 0, 24, 5, 7}};
// Knight near the enemy king's wing, by the rank distance 0..7 to that king.
inline constexpr int32_t kKnightKingRank[8] = {8, 8, 8, 8, 5, 3, 1, 0};
// Passer with its own king beside the square in front, by relative rank 5, 6, 7.
inline constexpr int32_t kPasserKingEscort[3] = {11, 35, 60};
// Lone bishop by d = own pawns on its colour - own pawns on the other colour:
// d = 0..7 (8 takes the last value), and d = -1..-8.
inline constexpr int32_t kBishopPawnsSameColour[8] = {0, -2, -5, -9, -14, -20, -27, -35};
inline constexpr int32_t kBishopPawnsOtherColour[8] = {2, 5, 9, 14, 20, 27, 35, 44};
// King to the pawns' centre of gravity, by king distance 0..7.
inline constexpr int32_t kKingToCentroid[8] = {1, -2, -7, -16, -28, -40, -55, -65};
// King to the average pawn file, by file distance 0..7; the second row when
// only pawns are left.
inline constexpr int32_t kKingToAverageFile[2][8] = {{0, 0, -6, -11, -25, -40, -50, -60},
                                                     {0, 0, -6, -20, -40, -55, -70, -90}};

// V(d) of the lone bishop.
int32_t BishopPawnColour(int d);

}  // namespace eval
