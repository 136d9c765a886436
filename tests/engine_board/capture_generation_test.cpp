// Capture-only generation (the quiescence search's and the first stage of the
// main search's) scores the captures of one target together. Every entry must
// carry exactly the score CaptureScore gives its move, and the list must hold
// exactly the captures and promotions that generating all moves finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board_fixture.h"

namespace {

struct Counts {
    int nodes = 0;
    int entries = 0;
    int defendedWithSeveralAttackers = 0;  // the branches that need the defenders
    int defendedWithOneAttacker = 0;
};

// Sorted because the two generations may list the same captures in a different order; duplicates
// stay, so a move listed twice by only one of them still fails the comparison.
std::vector<Move> CaptureMoves(const PlyRecord* ply) {
    std::vector<Move> moves;
    for (const MoveListEntry* e = ply->captureList; e < ply->captureEnd; ++e)
        moves.push_back(e->move);
    std::sort(moves.begin(), moves.end());
    return moves;
}

// Checks the lists of this node, then recurses into every move that can be made. A node in check
// skips the list checks but is still expanded; at depth 0 a node is checked only.
void CheckCaptureLists(SearchContext& ctx, PlyRecord* ply, int depth, const std::string& fen,
                       Counts& counts) {
    ply->hashMove = ply->secondMove = 0;
    if (!(ply->flags & kInCheck)) {
        ++counts.nodes;
        for (int full = 0; full <= 1; ++full) {
            RestartPly(ply);
            GenerateMoves(ctx, ply, kGenCaptures, full);
            for (const MoveListEntry* e = ply->captureList; e < ply->captureEnd; ++e) {
                ASSERT_EQ(e->score, CaptureScore(ctx, e->move))
                    << fen << " depth " << depth << " move " << Text(e->move);
                const Square to = MoveTo(e->move);
                const int side = ply->side;
                // The other side's entry for the target square tells whether it is defended. A
                // capturing piece is itself in its own side's entry, so a count above 1 means that
                // another piece attacks the square too. En passant is left out because the
                // captured pawn does not stand on the target square.
                if (ctx.attackTable[side ^ 1][to].attackers && !IsEnPassant(e->move)) {
                    if (ctx.attackTable[side][to].attackers > 1)
                        ++counts.defendedWithSeveralAttackers;
                    else
                        ++counts.defendedWithOneAttacker;
                }
            }
            // captureEnd points at the closing entry, not past it, so the pointer difference below
            // counts moves alone.
            ASSERT_EQ(ply->captureEnd->score, kListEnd);
            counts.entries += static_cast<int>(ply->captureEnd - ply->captureList);
            const std::vector<Move> captures = CaptureMoves(ply);
            RestartPly(ply);
            GenerateMoves(ctx, ply, kGenAll, full);
            ASSERT_EQ(captures, CaptureMoves(ply)) << fen << " depth " << depth;
        }
    }
    if (depth == 0) return;
    RestartPly(ply);
    GenerateMoves(ctx, ply, kGenAll, 1);
    std::vector<Move> moves;
    for (MoveListEntry* e = ply->captureList; e < ply->captureEnd; ++e) moves.push_back(e->move);
    for (MoveListEntry* e = ply->quietList; e < ply->quietEnd; ++e) moves.push_back(e->move);
    for (Move m : moves) {
        ply->currentMove = m;
        PlyRecord* child = MakeMove(ctx, ply);
        // Generated moves may be illegal. A refused one has already been taken back, so it must
        // not be unmade.
        if (child == nullptr) continue;
        CheckCaptureLists(ctx, child, depth - 1, fen, counts);
        UnmakeMove(ctx, ply);
        // A failed ASSERT leaves only the call it is in, so each level has to stop by itself.
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST(CaptureGeneration, ScoresAndMovesAgreeWithTheGeneralRulesNearTheReferencePositions) {
    Counts counts;
    for (const auto& line : ReadPerftSuite()) {
        BoardFixture f;
        CheckCaptureLists(*f.ctx, f.Load(line.fen), 3, line.fen, counts);
        if (HasFatalFailure()) return;
    }
    // Lower bounds, so that the test can't pass by hardly reaching the cases it is meant to
    // compare.
    EXPECT_GT(counts.nodes, 100000);
    EXPECT_GT(counts.entries, 1000000);
    EXPECT_GT(counts.defendedWithSeveralAttackers, 100000);
    EXPECT_GT(counts.defendedWithOneAttacker, 100000);
}

}  // namespace
