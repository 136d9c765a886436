// Root pawn rules: levers and the correction that keeps the root's score, and
// the opening-pattern flags.
#include <gtest/gtest.h>

#include "eval/eval_setup.h"
#include "eval/piece_square.h"
#include "eval/pst_base_tables.h"
#include "knowledge_fixture.h"

using namespace eval;

namespace {

constexpr Square Sq(const char* n) {
    return SquareAt(n[0] - 'a' + 1, n[1] - '0');
}

int32_t WhitePawnDelta(const char* sq) {
    return gEval.pst[kWhitePawn][Sq(sq)] - BaseTableAt(kPawnMiddlegame, Sq(sq));
}
int32_t BlackPawnDelta(const char* sq) {
    return gEval.pst[kBlackPawn][Sq(sq)] - BaseTableAt(kPawnMiddlegame, Mirror(Sq(sq)));
}

// Kings on their e-files and equal pawns on each wing: only the levers change the
// pawn tables (the forms of "Prefer Open Positions" are switched off).
constexpr const char* kLevers = "rnbqkbnr/ppp2ppp/3p4/3Pp3/4P3/8/PPP2PPP/RNBQKBNR w KQkq - 0 1";

TEST_F(KnowledgeTest, LeversAroundTwoRams) {
    Option("Prefer Open Positions", "false");
    Root(kLevers);
    EXPECT_EQ(WhitePawnDelta("c5"), 17);
    EXPECT_EQ(BlackPawnDelta("d6"), 10);
    EXPECT_EQ(BlackPawnDelta("c5"), 17);
    EXPECT_EQ(BlackPawnDelta("f5"), 17);
    EXPECT_EQ(WhitePawnDelta("e4"), 10);
    EXPECT_EQ(WhitePawnDelta("f5"), 17);
    EXPECT_EQ(WhitePawnDelta("d5"), 0);
    EXPECT_EQ(BlackPawnDelta("e5"), 0);
}

TEST_F(KnowledgeTest, CorrectionCancelsTheRootPawnRulesAtTheRoot) {
    // Pawns on the base tables plus the correction give back the base sum.
    for (const char* fen :
         {kLevers, "r1bq1rk1/pp3ppp/2n2n2/2pp4/3P4/2PBPN2/P4PPP/R2QK2R w KQ - 0 9",
          "2kr3r/pppq1ppp/2n5/8/8/2N5/PPPQ1PPP/R4RK1 w - - 0 1",
          "8/5k2/pp6/8/8/PPP5/5K2/8 w - - 0 1"}) {
        SCOPED_TRACE(fen);
        PlyRecord* root = Root(fen);
        ASSERT_NE(root, nullptr);
        const uint8_t* b = searchContext.board;
        const bool endgame = (gEval.phaseFlags & kEndgame) != 0;
        const DiagramTable& base = endgame ? kPawnEndgame : kPawnMiddlegame;
        int32_t tables = 0, plain = 0;
        for (Square s = 1; s <= 64; ++s) {
            if (b[s] == kWhitePawn)
                tables += gEval.pst[kWhitePawn][s], plain += BaseTableAt(base, s);
            if (b[s] == kBlackPawn) {
                tables -= gEval.pst[kBlackPawn][s];
                plain -= BaseTableAt(base, Mirror(s));
            }
        }
        EXPECT_NE(gEval.pawnTableCorrection, 0);
        EXPECT_EQ(tables + gEval.pawnTableCorrection, plain);
    }
}

TEST_F(KnowledgeTest, BareKingPhasesWriteNoMajorityRamps) {
    // Black has only its king: White's pawn table stays the endgame base table.
    Root("4k3/8/8/8/8/8/PPP5/4K1N1 w - - 0 1");
    ASSERT_TRUE(gEval.phaseFlags & kBlackBareKing);
    for (Square s = 9; s <= 56; ++s) {
        EXPECT_EQ(gEval.pst[kWhitePawn][s], BaseTableAt(kPawnEndgame, s)) << s;
    }
    EXPECT_EQ(gEval.pawnTableCorrection, 0);
    // One Black pawn makes it an endgame, and the queenside majority ramps appear.
    Root("4k3/p7/8/8/8/8/PPP5/4K1N1 w - - 0 1");
    ASSERT_TRUE(gEval.phaseFlags & kEndgame);
    EXPECT_NE(gEval.pst[kWhitePawn][Sq("b2")], BaseTableAt(kPawnEndgame, Sq("b2")));
}

TEST_F(KnowledgeTest, QueensideFlagsAreExclusive) {
    // Flag 1: a Black queenside majority against a White d4 with the c-file open
    // for White and the White king castled short.
    Root("r1bq1rk1/1p2bppp/p1p1pn2/3p4/3P4/2N1PN2/PP2BPPP/R2Q1RK1 w - - 0 9");
    EXPECT_EQ(gEval.openingPatterns & 3, 0u);  // Black has an e-pawn: no flag
    Root("r1bq1rk1/1p2bppp/p1p2n2/3p4/3P4/2N1PN2/PP2BPPP/R2Q1RK1 w - - 0 9");
    EXPECT_EQ(gEval.openingPatterns & 3, 1u);
    // The colour-mirrored structure sets flag 2 and never flag 1 with it.
    Root(MirrorFen("r1bq1rk1/1p2bppp/p1p2n2/3p4/3P4/2N1PN2/PP2BPPP/R2Q1RK1 w - - 0 9"));
    EXPECT_EQ(gEval.openingPatterns & 3, 2u);
}

TEST_F(KnowledgeTest, PiecesPinningTheRookPawns) {
    // Black to move: h6 against h4 with a White bishop on g5 and the Black king
    // on h8 sets flag 8; a6 against a4 with a knight on b5 and the king on b8
    // sets flag 16.
    Root("r1bq1r1k/1pp1bpp1/p1np1n1p/1N4B1/P6P/3P4/1PP1PPP1/R2QKBNR b KQ - 0 9");
    EXPECT_EQ(gEval.openingPatterns & 24, 8u);
    Root("1k1r1b1r/1ppq1ppp/p1n1bn2/1N6/P7/4BN2/1PP1PPPP/R2QKB1R b KQ - 0 9");
    EXPECT_EQ(gEval.openingPatterns & 24, 16u);
    // The same with White to move at the root is the mirror's business: nothing.
    Root("1k1r1b1r/1ppq1ppp/p1n1bn2/1N6/P7/4BN2/1PP1PPPP/R2QKB1R w KQ - 0 9");
    EXPECT_EQ(gEval.openingPatterns & 24, 0u);
}

}  // namespace
