// Geometry tables, computed at compile time (nothing to initialise at run time).
// All are indexed by square numbers 1..64; 0 where nothing applies.
#pragma once

#include <cstdint>

#include "board/types.h"

// Rows of the step lists: king, knight, white pawn captures, black pawn captures.
constexpr int kStepKing = 0, kStepKnight = 1, kStepWhitePawn = 2, kStepBlackPawn = 3;
// Line sets: queen (8 lines), rook (4), bishop (4).
constexpr int kLinesQueen = 0, kLinesRook = 1, kLinesBishop = 2;

// Directions of the rays, in the queen's line order: up-left, up, up-right,
// right (the four that raise the square number), then down-right, down,
// down-left, left.
constexpr int kRayDirections = 8;
constexpr int kNoDirection = 255;

struct BoardTables {
    uint8_t steps[4][kBoardBytes][9];             // 0-terminated target lists
    uint64_t stepSets[4][kBoardBytes];            // the same targets, bit (t - 1) each
    uint8_t next[3][kBoardBytes][kBoardBytes];    // [from][from] = first square of first line
    uint8_t skip[3][kBoardBytes][kBoardBytes];    // first square of the next line
    uint8_t beyond[kBoardBytes][kBoardBytes][8];  // [v][s]: line from s through v, beyond v
    uint8_t above[kBoardBytes];
    uint8_t below[kBoardBytes];
    int8_t direction[kBoardBytes][kBoardBytes];  // +-1, +-7, +-8, +-9 or 0
    uint8_t relation[240];      // by 0x88 difference to - from + 119: attacker kinds
    int8_t x88[kBoardBytes];    // each square's 0x88 number (X88 below)
    uint32_t fileMask[9][2];    // per file (1..8): squares 1-32 in word 0, 33-64 in word 1
    uint8_t fileSquares[9][9];  // per file: its squares from rank 1 up, 0-terminated
    // Bit (t - 1) for every square t on the ray from s (s itself excluded); 0 for s = 0.
    uint64_t rays[kRayDirections][kBoardBytes];
    uint8_t rayDirection[kBoardBytes][kBoardBytes];  // from a towards b, or kNoDirection
};

extern const BoardTables boardTables;

// Relation bits: the kinds that can attack across a square difference.
constexpr uint8_t kRelKing = 1, kRelWhitePawn = 2, kRelBlackPawn = 4, kRelKnight = 8,
                  kRelBishop = 16, kRelRook = 32, kRelQueen = 64;

constexpr int X88(Square s) {
    return (FileOf(s) - 1) + 16 * (RankOf(s) - 1);
}
inline uint8_t Relation(Square from, Square to) {
    return boardTables.relation[boardTables.x88[to] - boardTables.x88[from] + 119];
}

// Table row of a piece code: King and Queen 0, Knight and Rook 1, white Pawn and
// Bishop 2, black Pawn 3 (step row for non-sliders, line set for sliders).
inline constexpr int8_t kPieceRow[16] = {-1, 0, 2, 1, -1, 2, 1, 0, -1, 0, 3, 1, -1, 2, 1, 0};

// Kept for the engine's start-up sequence; the tables need no run-time set-up.
inline void InitBoardTables() {}
