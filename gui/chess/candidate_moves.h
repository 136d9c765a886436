// Candidate destinations of the side to move, in the order the legality
// questions try them. Internal to the library: HasLegalMove stops at the
// first legal candidate, LegalMoves collects all of them.
#pragma once

#include "chess/geometry_tables.h"
#include "chess/gui_position.h"

namespace velmora::chess::detail {

// Calls visit(from, to) for every candidate; stops as soon as visit returns true.
// Returns true when it was stopped.
template <typename Visit>
bool ForEachCandidate(const GuiPosition& pos, Visit&& visit) {
    const Colour mover = pos.SideToMove();
    // The test for Empty is needed because ColourOf(Empty) is White.
    const auto isEnemy = [&](Square s) {
        PieceCode q = pos.squares[s];
        return q != Empty && ColourOf(q) != mover;
    };
    const auto isOwn = [&](Square s) {
        PieceCode q = pos.squares[s];
        return q != Empty && ColourOf(q) == mover;
    };
    // Walks each direction until the edge or the first piece. An enemy piece there is still
    // offered as a capture, an own piece is not, and nothing behind either is reached.
    const auto slide = [&](Square from, const int* dirs, int count) {
        for (int i = 0; i < count; ++i)
            for (Square to = from + dirs[i]; OnBoard(to); to += dirs[i]) {
                if (pos.squares[to] == Empty) {
                    if (visit(from, to)) return true;
                    continue;
                }
                if (isEnemy(to) && visit(from, to)) return true;
                break;
            }
        return false;
    };
    const int forward = mover == White ? 16 : -16;
    const int homeRank = mover == White ? 1 : 6;
    const Square ep = pos.EnPassantSquare();

    for (Square from = 0; from < BoardCells; ++from) {
        // The index also runs over the gaps between ranks. An OffBoard cell (99) would otherwise
        // pass for a white knight, since 99 & 7 is 3 and bit 8 is clear.
        if (!OnBoard(from)) continue;
        const PieceCode p = pos.squares[from];
        if (p == Empty || ColourOf(p) != mover) continue;
        switch (KindOf(p)) {
            case Bishop:
                if (slide(from, geometry::BishopSteps, 4)) return true;
                break;
            case Rook:
                if (slide(from, geometry::RookSteps, 4)) return true;
                break;
            case Queen:
                // The eight king steps are the rook and bishop directions together.
                if (slide(from, geometry::KingSteps, 8)) return true;
                break;
            case Knight:
            case King: {
                const int* steps = KindOf(p) == King ? geometry::KingSteps : geometry::KnightSteps;
                for (int i = 0; i < 8; ++i) {
                    Square to = from + steps[i];
                    if (OnBoard(to) && !isOwn(to) && visit(from, to)) return true;
                }
                // Two files sideways is a castling candidate: from e1 (4) to g1 (6) and c1 (2).
                // Rights, path and attacks are not looked at here, so the visitor has to judge
                // them.
                if (KindOf(p) == King)
                    for (int d : {2, -2})
                        if (OnBoard(from + d) && visit(from, from + d)) return true;
                break;
            }
            case Pawn: {
                for (int side : {-1, 1}) {
                    // A white pawn on e4 (52) gets d5 (67) and f5 (69). From a4 (48) the left
                    // capture is 63, a gap cell that OnBoard rejects.
                    Square to = from + forward + side;
                    if (!OnBoard(to)) continue;
                    bool enPassant = ep != 0 && to == ep && pos.squares[to] == Empty;
                    if ((isEnemy(to) || enPassant) && visit(from, to)) return true;
                }
                Square push = from + forward;
                // A blocked single step rules out the double step as well, so this leaves the
                // whole case.
                if (!OnBoard(push) || pos.squares[push] != Empty) break;
                if (visit(from, push)) return true;
                Square twice = push + forward;
                // The rank test comes first, so the cell two ranks ahead is read only from the
                // home rank, where it is on the board. A promotion is visited once, without a
                // choice of piece.
                if (RankOf(from) == homeRank && pos.squares[twice] == Empty && visit(from, twice))
                    return true;
                break;
            }
            default:
                break;
        }
    }
    return false;
}

}  // namespace velmora::chess::detail
