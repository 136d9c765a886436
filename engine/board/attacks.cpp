/*
 * Tests one piece's attack from the board array alone: the relation of the two squares first,
 * then, for sliders, a walk over the squares between.
 */
#include "board/attacks.h"

bool PieceAttacksSquare(const uint8_t board[kBoardBytes], int code, Square from, Square to) {
    static constexpr uint8_t kKindBits[16] = {
        0, kRelKing, kRelWhitePawn, kRelKnight, 0, kRelBishop, kRelRook, kRelQueen,
        0, kRelKing, kRelBlackPawn, kRelKnight, 0, kRelBishop, kRelRook, kRelQueen};
    if (from == to || !(Relation(from, to) & kKindBits[code & 15])) return false;
    if (!IsSlider(code)) return true;
    int step = boardTables.direction[from][to];
    // The walk ends before to, so its occupant never blocks.
    for (Square s = from + step; s != to; s += step)
        if (board[s]) return false;
    return true;
}
