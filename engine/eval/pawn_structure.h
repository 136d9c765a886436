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

constexpr uint64_t SquareBit(Square s) {
    return uint64_t{1} << (s - 1);
}

// The entry of the ply's pawn structure, computed on a miss.
const PawnHashEntry& ProbePawnHash(SearchContext& ctx, const PlyRecord& ply);

// Fills the entry's structural fields from the board (counts, files, attacks,
// passed pawns, the one-wing flag) and then the pawn scores.
void ComputePawnEntry(const uint8_t board[kBoardBytes], PawnHashEntry& entry);

// Scoring part of the pawn entry (pawn structure terms); fills mgScore,
// pawnEndingScore, endgameCorrection and the bonuses.
void ScorePawnEntry(const uint8_t board[kBoardBytes], PawnHashEntry& entry);

// True when the side has a passed pawn on its sixth rank or beyond.
bool HasAdvancedPassedPawn(const PawnHashEntry& entry, int side);

}  // namespace eval

namespace eval {
// The entry of the ply's pawn structure when the table holds it, else null
// (nothing is computed).
const PawnHashEntry* FindPawnEntry(const SearchContext& ctx, const PlyRecord& ply);
}  // namespace eval
