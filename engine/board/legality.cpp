#include "board/legality.h"

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/tables.h"

namespace {

// The first occupied square beyond from in direction d, or 0.
Square FirstOccupiedBeyond(const SearchContext& ctx, int d, Square from) {
    const uint64_t blockers = boardTables.rays[d][from] & ctx.occupied;
    if (blockers == 0) return 0;
    return d < 4 ? __builtin_ctzll(blockers) + 1 : 64 - __builtin_clzll(blockers);
}

// Whether the piece on from may leave for to without uncovering its own king:
// it is not pinned, or it stays on the line of the pin.
bool KeepsKingCovered(const SearchContext& ctx, int side, Square from, Square to) {
    const Square king = KingSquare(ctx, side);
    // Only a square an enemy slider attacks can be pinned.
    if (ctx.attackTable[side ^ 1][from].sliderAttackers == 0) return true;
    const int d = boardTables.rayDirection[king][from];
    if (d == kNoDirection) return true;
    // Nothing between the king and the piece...
    if (FirstOccupiedBeyond(ctx, d, king) != from) return true;
    // ... and an enemy slider of the line's kind right behind it.
    const Square behind = FirstOccupiedBeyond(ctx, d, from);
    if (behind == 0) return true;
    const int code = ctx.board[behind];
    if (ColourOf(code) == side || !IsSlider(code)) return true;
    const bool straight = (d & 1) != 0;  // up, right, down, left
    const int kind = KindOf(code);
    if (kind != kQueen && kind != (straight ? kRook : kBishop)) return true;
    return boardTables.rayDirection[king][to] == d;
}

// A king step (not castling) is legal when no enemy piece attacks its target.
// In check, generation already leaves out the square behind the king on a
// sliding checker's line (which the king itself hides from the table);
// otherwise no enemy line passes through the king.
bool KingStepIsSafe(const SearchContext& ctx, int side, Square to) {
    return ctx.attackTable[side ^ 1][to].attackers == 0;
}

}  // namespace

bool GeneratedMoveIsLegal(SearchContext& ctx, PlyRecord* ply, Move move) {
    const int side = ply->side;
    const Square from = MoveFrom(move), to = MoveTo(move);
    if (IsEnPassant(move)) {
        const Move saved = ply->currentMove;
        ply->currentMove = move;
        const bool legal = MakeMove(ctx, ply) != nullptr;
        if (legal) UnmakeMove(ctx, ply);
        ply->currentMove = saved;
        return legal;
    }
    if (IsCastling(move)) {
        // Make's own test: the squares between empty, the king's path unattacked.
        const bool shortSide = FileOf(to) == 7;
        const int rank = side == kWhite ? 1 : 8;
        const AttackEntry* enemy = ctx.attackTable[side ^ 1];
        const int first = shortSide ? 6 : 2, last = shortSide ? 7 : 4;
        for (int file = first; file <= last; ++file)
            if (ctx.board[SquareAt(file, rank)]) return false;
        const int pathFirst = shortSide ? 5 : 3, pathLast = shortSide ? 7 : 5;
        for (int file = pathFirst; file <= pathLast; ++file)
            if (enemy[SquareAt(file, rank)].attackers) return false;
        return true;
    }
    if (KindOf(MovePiece(move)) == kKing) return KingStepIsSafe(ctx, side, to);
    return KeepsKingCovered(ctx, side, from, to);
}
