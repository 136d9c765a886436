// Staged move generation, capture scores and the two move pickers.
// Generation leaves the legality test to MakeMove.
#pragma once

#include <cstdint>

#include "board/context.h"

enum GenerateMode : int {
    kGenCaptures = 0,     // captures, en passant, promotions (pushes too)
    kGenQuiet = 1,        // castling and quiet moves
    kGenAll = 2,          // both
    kGenQuietChecks = 3,  // quiet moves after which the moved piece gives check
};

// Fills the ply's lists. In check the mode is ignored and all evasions go to
// both lists. fullPromotions 0: queen promotions only; 1: queen, rook, knight,
// bishop. Killers score kKillerScore in the quiet list; the ply's hash move is
// removed from the lists.
void GenerateMoves(SearchContext& ctx, PlyRecord* ply, int mode, int fullPromotions);

int32_t CaptureScore(const SearchContext& ctx, Move move);

// The move with the highest score strictly above threshold (first of equals),
// removed from [begin, end) by moving the last entry into its place; 0 if none.
Move PickBest(MoveListEntry* begin, MoveListEntry*& end, int32_t threshold);

// Stages of the main-search picker (PlyRecord::stage; make and RestartPly
// start every ply at the first).
enum PickerStage : uint8_t {
    kPickHashMove = 0,      // the table's move, when it is plausible here
    kPickGoodCaptures = 1,  // the second move, then captures scoring above -101
    kPickKillers = 2,       // quiet moves scoring above kHistoryCap
    kPickOtherCaptures = 3,
    kPickQuietMoves = 4,
};
// Stages of the quiescence picker.
enum QuiescenceStage : uint8_t {
    kQuiescenceHashMove = 0,
    kQuiescenceCaptures = 1,  // captures and promotions; in check every evasion
    kQuiescenceChecks = 2,    // quiet checks (with "Combinations"), or evasions left over
};

// Main-search picker: hash move, second move, good captures, killers, other
// captures, quiet moves.
Move NextMove(SearchContext& ctx, PlyRecord* ply);

// Quiescence picker at quiescence depth qDepth (0, -1, -2, ...).
// combinationChecks: bit 0 of the "Combinations" option.
Move NextQuiescenceMove(SearchContext& ctx, PlyRecord* ply, int qDepth, bool combinationChecks);

// A cheap sanity test for moves from tables, books and learning:
// the mover stands on from, the to square holds exactly the captured piece (or
// the en-passant square matches), castling has its right, rook and empty squares.
bool MoveIsPlausible(Move move, const uint8_t board[kBoardBytes], uint32_t flags);

// All legal moves of the ply's position (captures first, then quiet moves, in
// generation order). Uses the ply's lists and leaves them restarted; the hash
// move is ignored. Returns the number written, at most capacity.
int GenerateLegalMoves(SearchContext& ctx, PlyRecord* ply, Move* out, int capacity);
