// The legality test that perft counts the last ply with must accept exactly
// the moves that make accepts: every generated move of every position a short
// walk from the reference positions reaches, and positions picked for the
// cases where the two are easiest to get apart.
#include "board/legality.h"

#include <gtest/gtest.h>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board_fixture.h"

namespace {

// Compares the test with make for every generated move at every node of the
// walk; returns the number of moves compared.
int CompareWalk(SearchContext& ctx, PlyRecord* ply, int depth, const std::string& fen) {
    ply->hashMove = ply->secondMove = 0;
    RestartPly(ply);
    GenerateMoves(ctx, ply, kGenAll, 1);
    std::vector<Move> moves;
    for (MoveListEntry* e = ply->captureList; e < ply->captureEnd; ++e) moves.push_back(e->move);
    for (MoveListEntry* e = ply->quietList; e < ply->quietEnd; ++e) moves.push_back(e->move);
    int compared = 0;
    for (Move m : moves) {
        const bool predicted = GeneratedMoveIsLegal(ctx, ply, m);
        ply->currentMove = m;
        PlyRecord* child = MakeMove(ctx, ply);
        EXPECT_EQ(predicted, child != nullptr) << fen << " move " << Text(m) << " depth " << depth;
        ++compared;
        if (child == nullptr) continue;
        if (depth > 1) compared += CompareWalk(ctx, child, depth - 1, fen);
        UnmakeMove(ctx, ply);
    }
    return compared;
}

TEST(Legality, AgreesWithMakeOnEveryMoveNearTheReferencePositions) {
    int compared = 0;
    for (const auto& line : ReadPerftSuite()) {
        BoardFixture f;
        compared += CompareWalk(*f.ctx, f.Load(line.fen), 3, line.fen);
    }
    EXPECT_GT(compared, 100000);
}

TEST(Legality, AgreesWithMakeInPinsChecksAndCastling) {
    const char* fens[] = {
        // A rook pinned on the file may move along it, not off it.
        "4r1k1/8/8/8/8/8/4R3/4K3 w - - 0 1",
        // A bishop pinned on the diagonal by a queen.
        "6k1/8/8/8/q7/8/2B5/3K4 w - - 0 1",
        // Check by a rook: the king may not step back along the rank.
        "8/8/8/8/r3K3/8/8/7k w - - 0 1",
        // Double check: only king moves.
        "4k3/8/8/8/1b6/8/8/r3K2R w K - 0 1",
        // En passant that would uncover the king along the rank.
        "8/8/8/K1pP3r/8/8/8/7k w - c6 0 1",
        // Castling through an attacked square, and into check.
        "r3k2r/8/8/8/8/8/5b2/R3K2R w KQkq - 0 1",
        "1r2k2r/8/8/8/8/8/8/R3K2R w KQk - 0 1",
        // A pinned knight cannot move at all, a pinned pawn may take the pinner.
        "4k3/8/8/1b6/8/3N4/4K3/8 w - - 0 1",
        "4k3/8/8/8/1b6/2P5/3K4/8 w - - 0 1",
    };
    for (const char* fen : fens) {
        BoardFixture f;
        CompareWalk(*f.ctx, f.Load(fen), 2, fen);
    }
}

}  // namespace
