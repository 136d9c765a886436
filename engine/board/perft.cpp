/*
 * Counts legal move paths by recursing over the search's own ply records: a move goes into
 * currentMove, MakeMove yields the child ply, and UnmakeMove restores the parent before the next
 * move. Perft and CountChild call each other until the depth runs out, while PerftDivide starts
 * one such walk for each legal root move.
 */
#include "board/perft.h"

#include "board/legality.h"
#include "board/makemove.h"
#include "board/movegen.h"

namespace {

uint64_t CountChild(SearchContext& ctx, PlyRecord* ply, int depth, bool pickers) {
    PlyRecord* child = MakeMove(ctx, ply);
    // A null child means the move was refused as illegal, so it adds nothing and UnmakeMove is not
    // called.
    if (!child) return 0;
    uint64_t n = depth == 1 ? 1 : Perft(ctx, child, depth - 1, pickers);
    UnmakeMove(ctx, ply);
    return n;
}

}  // namespace

uint64_t Perft(SearchContext& ctx, PlyRecord* ply, int depth, bool pickers) {
    if (depth <= 0) return 1;
    // A leftover hash move would be taken out of the generated lists and so be missing from the
    // count.
    ply->hashMove = ply->secondMove = 0;
    RestartPly(ply);
    uint64_t nodes = 0;
    if (pickers) {
        while (Move m = NextMove(ctx, ply)) {
            ply->currentMove = m;
            nodes += CountChild(ctx, ply, depth, pickers);
        }
        return nodes;
    }
    GenerateMoves(ctx, ply, kGenAll, 1);
    if (depth == 1) {
        // The last ply is counted, not played: every generated move that the
        // legality test accepts is one path.
        for (MoveListEntry* e = ply->captureList; e < ply->captureEnd; ++e)
            nodes += GeneratedMoveIsLegal(ctx, ply, e->move);
        for (MoveListEntry* e = ply->quietList; e < ply->quietEnd; ++e)
            nodes += GeneratedMoveIsLegal(ctx, ply, e->move);
        return nodes;
    }
    for (MoveListEntry* e = ply->captureList; e < ply->captureEnd; ++e) {
        ply->currentMove = e->move;
        nodes += CountChild(ctx, ply, depth, pickers);
    }
    for (MoveListEntry* e = ply->quietList; e < ply->quietEnd; ++e) {
        ply->currentMove = e->move;
        nodes += CountChild(ctx, ply, depth, pickers);
    }
    return nodes;
}

uint64_t PerftDivide(SearchContext& ctx, PlyRecord* ply, int depth, PerftVisit visit, void* user) {
    // No chess position has more than 218 legal moves, so 256 entries are enough.
    Move moves[256];
    const int n = GenerateLegalMoves(ctx, ply, moves, 256);
    uint64_t total = 0;
    for (int i = 0; i < n; ++i) {
        ply->currentMove = moves[i];
        const uint64_t count = CountChild(ctx, ply, depth, false);
        if (visit) visit(user, moves[i], count);
        total += count;
    }
    return total;
}
