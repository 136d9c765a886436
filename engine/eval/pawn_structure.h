// The pawn-structure entry: everything that depends only on the pawns,
// computed once per pawn structure and kept in the per-context pawn table.
#pragma once

#include <cstdint>

#include "board/context.h"

// 64-bit sets first so that the whole entry fits the table's 152-byte slots.
struct PawnHashEntry {
    uint64_t whitePassed, blackPassed;
    uint64_t whiteWeak, blackWeak;
    uint64_t whiteAttacks, blackAttacks;
    uint64_t whiteOutposts, blackOutposts;
    uint32_t check;  // second pawn-key word
    int16_t mgScore;
    int16_t pawnEndingScore;
    int16_t endgameCorrection;
    uint8_t filePawns[9];
    uint8_t whiteFilePawns[9], blackFilePawns[9];
    uint8_t whiteLowest[10];   // 9 when the file has no White pawn
    uint8_t blackHighest[10];  // 0 when the file has no Black pawn
    uint8_t whiteOnColour[2], blackOnColour[2];
    uint8_t whiteRams[2], blackRams[2];
    uint8_t whiteNonPassedOnColour[2], blackNonPassedOnColour[2];
    uint8_t whiteCount, blackCount;
    int8_t whiteRookBonus, blackRookBonus;
    int8_t whiteBishopPairBonus, blackBishopPairBonus;
    uint8_t oneWing;
    uint8_t averageFile;
    uint8_t openFiles;
    uint8_t whiteIsolated, blackIsolated;
    int8_t minorPawnBonus;
    uint8_t flags;
    uint8_t centroid;
};
static_assert(sizeof(PawnHashEntry) <= 152, "the pawn table stores 152-byte entries");

namespace eval {

// Pawn-structure constants.
// Weak pawn, by file a..h (index 0 unused).
inline constexpr int32_t kWeakPawnByFile[9] = {0, -3, -6, -8, -10, -10, -8, -6, -3};
// Isolated pawns of a side, by their number 0..8: to the pawn score, and to the
// opponent's bishop-pair bonus.
inline constexpr int32_t kIsolatedPawns[9] = {0, 0, -2, -4, -8, -14, -20, -28, -34};
inline constexpr int32_t kIsolatedBishopPair[9] = {0, -2, -4, -6, -8, -10, -13, -16, -20};
// Pawn majority by d = White pawns - Black pawns, for d = 2..8 (|d| <= 1 scores 0;
// negative d the same values with the opposite sign).
inline constexpr int32_t kPawnMajority[9] = {0, 0, -4, -9, -15, -22, -30, -39, -49};

// Pawn-majority term for a count difference (White minus Black).
int32_t PawnMajority(int difference);

constexpr uint64_t SquareBit(Square s) {
    return uint64_t{1} << (s - 1);
}

// One side's view of the pawns per file, ranks counted from that side (rank 2
// is where its pawns start). Files 0 and 9 are empty sentinels so that file +- 1
// and file + 2 never leave the arrays.
// Bytes: every evaluation builds two views and copies them into the piece
// terms' side data.
struct PawnFileView {
    int8_t own[10];            // own pawns on the file
    int8_t enemy[10];          // enemy pawns on the file
    int8_t ownRearmost[10];    // relative rank of the own pawn nearest its first rank; 9 none
    int8_t enemyFarthest[10];  // relative rank of the enemy pawn farthest from the own first
                               // rank; 0 none
};
PawnFileView MakePawnFileView(const PawnHashEntry& entry, int side);

// The entry of the ply's pawn structure, computed on a miss.
const PawnHashEntry& ProbePawnHash(SearchContext& ctx, const PlyRecord& ply);

// Fills the whole entry from the pawns of the board under the current root
// set-up (phase, passed-pawn tables, pawn corrections, root side, options);
// the check word is left to the caller.
void ComputePawnEntry(const uint8_t board[kBoardBytes], PawnHashEntry& entry);

// True when the side has a passed pawn on its sixth rank or beyond.
bool HasAdvancedPassedPawn(const PawnHashEntry& entry, int side);

// Dynamic value of one passed pawn of `side` on s, from that side's point of
// view (blockade, rooks behind or in front, free step and free path, the
// enemy king beside or in front).
int32_t PassedPawnDynamics(const SearchContext& ctx, bool endgameReached, int side, Square s,
                           Square enemyKing);

}  // namespace eval

namespace eval {
// The entry of the ply's pawn structure when the table holds it, else null
// (nothing is computed).
const PawnHashEntry* FindPawnEntry(const SearchContext& ctx, const PlyRecord& ply);
}  // namespace eval
