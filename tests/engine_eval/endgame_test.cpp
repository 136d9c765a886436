// Endgame recognizers and the material table.
#include <gtest/gtest.h>

#include "eval/eval_setup.h"
#include "eval/material_table.h"
#include "knowledge_fixture.h"

using namespace eval;

namespace {

struct DrawCase {
    const char* fen;
    bool draw;  // else an ordinary, non-zero evaluation
    const char* why;
};

const DrawCase kDrawCases[] = {
    {"1k6/8/8/8/8/8/P7/2B1K3 w - - 0 1", true, "dark bishop, a-pawn, king in the corner"},
    {"1k6/8/8/8/8/8/P7/1B2K3 w - - 0 1", false, "light bishop controls a8"},
    {"7k/8/8/8/8/8/7P/4K1B1 b - - 0 1", false, "dark bishop with the h-pawn is the right one"},
    {"8/8/8/4k3/p7/3b4/1K6/8 w - - 0 1", true, "Black's light bishop cannot control a1"},
    {"K7/8/8/8/8/3Q4/5p2/6k1 w - - 0 1", true, "queen against f2 pawn, White king far away"},
    {"K7/8/8/8/8/3Q4/4p3/6k1 w - - 0 1", false, "against an e-pawn the queen wins"},
    {"8/8/2k5/8/8/8/8/NN2K3 w - - 0 1", true, "two knights cannot force mate"},
    {"8/8/8/3k4/8/8/8/R3K3 b - - 0 1", false, "rook mates"},
    {"8/8/8/3k4/8/8/8/B1B1K3 b - - 0 1", true, "bishops of one colour"},
    {"4k3/4r3/8/4P3/4K3/8/8/3R4 b - - 0 1", false, "rook and pawn, no defence yet"},
    {"4k3/8/4r3/4P3/4K3/8/8/3R4 w - - 0 1", true, "defending rook on the sixth, king in front"},
    {"8/8/8/3k4/8/8/1r6/4K1R1 w - - 0 1", true, "equal material without pawns"},
};

TEST_F(KnowledgeTest, DrawnMaterialAndDefencesEvaluateToExactlyZero) {
    for (const DrawCase& c : kDrawCases) {
        SCOPED_TRACE(c.why);
        const EvalBreakdown b = Explain(c.fen);
        if (c.draw) {
            EXPECT_TRUE(b.draw);
            EXPECT_EQ(b.total, 0);
        } else {
            EXPECT_FALSE(b.draw);
            EXPECT_NE(b.total, 0);
        }
    }
}

TEST_F(KnowledgeTest, ThreeKnightsLeaveTheScoreToMaterialAndPieceSquares) {
    const char* fen = "8/8/2k5/8/8/8/8/NNN1K3 w - - 0 1";
    const EvalBreakdown b = Explain(fen);
    EXPECT_TRUE(b.recognized);
    EXPECT_FALSE(b.draw);
    EXPECT_EQ(b.positional, 0);
    EXPECT_EQ(Evaluate(fen), Fast(fen));
}

TEST_F(KnowledgeTest, BishopAndKnightDriveTheKingApartAndToTheCorner) {
    // Result for the lone king: -8 x king distance - 3 x its distances to the pieces.
    const EvalBreakdown b = Explain("8/8/8/3k4/8/8/8/1NB1K3 w - - 0 1");
    ASSERT_TRUE(b.recognized);
    EXPECT_EQ(b.positional, -(8 * 4 + 3 * (4 + 4)));
}

TEST_F(KnowledgeTest, LoneMinorAgainstPawnsCountsThePawnsBackAgainstIt) {
    // Knight against two pawns: pawn sum += 200 - 425, the knight cannot win.
    const EvalBreakdown b = Explain("4k3/6pp/8/8/8/8/8/1N2K3 w - - 0 1");
    const EvalBreakdown pawnsFree = Explain("4k3/6pp/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_FALSE(b.recognized);
    EXPECT_LT(b.terms.pawns - pawnsFree.terms.pawns, -150);
}

TEST_F(KnowledgeTest, OppositeBishopsScaleByPawnDifferenceAndPhase) {
    // One bishop each on different colours, no other pieces, d = 1: row 1, phase-1 column.
    Root("4k3/5p2/8/8/3b4/8/2B2PP1/4K3 w - - 0 1");
    const MaterialEntry e = ComputeMaterialEntry(searchContext.plies[0].signature[kWhite],
                                                 searchContext.plies[0].signature[kBlack]);
    EXPECT_EQ(e.scale, kOppositeBishopsScale[1][0]);
    EXPECT_EQ(e.scale, 50);
    // At most one pawn each with the lone bishops: scale 5.
    Root("4k3/5p2/8/8/3b4/8/2B2P2/4K3 w - - 0 1");
    EXPECT_EQ(ComputeMaterialEntry(searchContext.plies[0].signature[kWhite],
                                   searchContext.plies[0].signature[kBlack])
                  .scale,
              5);
}

TEST_F(KnowledgeTest, MaterialEntriesByRule) {
    struct Case {
        const char* fen;
        int32_t score;
        uint8_t flags;
    };
    const Case cases[] = {
        // Rook against bishop, no pawns: d = 216 -> t 21 + (37-4)*216/150 = 47 -> 68,
        // the extra rook (flags 1) with L(0) + 30 = -10, and -10 + 10 for one piece each.
        {"4k3/8/8/8/8/8/8/R3Kb2 w - - 0 1", 21 + 47 - 10, kMaterialExtraRookWhite},
        // Equal minors: flag 4 and the bishop with a rook (+3) against a knight and a rook.
        {"r3k1n1/pppp4/8/8/8/8/PPPP4/R3KB2 w - - 0 1", 3, kMaterialEqualPieces},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        PlyRecord* root = Root(c.fen);
        const MaterialEntry e =
            ComputeMaterialEntry(root->signature[kWhite], root->signature[kBlack]);
        EXPECT_EQ(e.flags, c.flags);
        EXPECT_EQ(e.score, c.score);
    }
}

TEST_F(KnowledgeTest, SignaturePairSeenTwiceReusesTheStoredEntry) {
    PlyRecord* root = Root("4k3/8/8/8/8/8/8/R3Kb2 w - - 0 1");
    const uint32_t ws = root->signature[kWhite], bs = root->signature[kBlack];
    MaterialEntry& first = const_cast<MaterialEntry&>(ProbeMaterialTable(ws, bs));
    first.score = 1234;  // a second probe must not recompute
    EXPECT_EQ(ProbeMaterialTable(ws, bs).score, 1234);
    ClearMaterialTable();
    EXPECT_NE(ProbeMaterialTable(ws, bs).score, 1234);
}

}  // namespace
