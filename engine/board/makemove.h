// Making and unmaking moves on the search context, with the incremental upkeep
// of board, piece lists, attack tables, keys and the ply record's evaluation
// fields. Make is where the legality test happens.
#pragma once

#include <cstdint>

#include "board/context.h"

// Piece-square values [piece code * 65 + square] read by make. The evaluation
// points this at its tables at search start; until then it points at zeros.
extern const int32_t* activePieceSquareTable;
extern const int32_t kZeroPieceSquareTable[16 * kBoardBytes];

// Plays the move on board, piece lists, counts, attack tables and the four key
// words. Returns the number of enemy attackers of the mover's king afterwards
// (0 = legal).
uint32_t DoBoardMove(SearchContext& ctx, Move move, uint32_t keys[4]);
// The exact inverse of DoBoardMove on board, piece lists, counts and attack
// tables. Make and unmake keep the earlier keys in the ply record, so this
// leaves keys alone.
void UndoBoardMove(SearchContext& ctx, Move move);
// The same, with the four key words (key, lock, pawn key, pawn lock) taken
// back too.
void UndoBoardMove(SearchContext& ctx, Move move, uint32_t keys[4]);

// Makes ply->currentMove and derives ply + 1. Null when the move is illegal;
// the context is then unchanged.
PlyRecord* MakeMove(SearchContext& ctx, PlyRecord* ply);
// Takes back ply->currentMove.
void UnmakeMove(SearchContext& ctx, PlyRecord* ply);

// Empties the ply's lists and resets its picker, so moves are generated afresh.
void RestartPly(PlyRecord* ply);
