// Upkeep of the attack tables and the small attack tests.
#pragma once

#include <cstdint>

#include "board/context.h"

// Adds (removes) the attacks of a piece standing on a square to the side's half
// of the attack table. Sliders walk the context's board.
void AddAttacks(SearchContext& ctx, int colour, int code, Square s);
void RemoveAttacks(SearchContext& ctx, int colour, int code, Square s);

// Every sliding attacker of the square (both sides) extends its attacks beyond
// it, up to and including the first occupied square; CloseSquare is the inverse.
void OpenSquare(SearchContext& ctx, Square s);
void CloseSquare(SearchContext& ctx, Square s);

// True when the piece of that code standing on from attacks to on this board
// (sliders need every square between to be empty). Note the sense: true means
// "attacks".
bool PieceAttacksSquare(const uint8_t board[kBoardBytes], int code, Square from, Square to);

// True when a bishop could move between the two squares on an empty board.
bool SameDiagonal(Square a, Square b);

// True when the side's attack entry for the square lists a piece on `from`.
bool EntryHasAttacker(const AttackEntry& entry, Square from);
