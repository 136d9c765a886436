// Piece and pattern terms, taken from the accumulators of one node.
#include "eval/piece_terms.h"

#include <gtest/gtest.h>

#include "eval/eval_setup.h"
#include "knowledge_fixture.h"

using namespace eval;

namespace {

EvalTerms PieceTermsOf(const std::string& fen) {
    PawnHashEntry entry{};
    const NodeInfo node = KnowledgeTest::Node(KnowledgeTest::Root(fen), entry);
    EvalTerms t;
    AddPieceTerms(node, kWhite, t);
    AddPieceTerms(node, kBlack, t);
    return t;
}

TEST_F(KnowledgeTest, TrappedBishopOnTheSeventh) {
    // Open centre +6 in both; a7 with b6 and c7 -120, with b6 alone -60.
    EXPECT_EQ(PieceTermsOf("7k/B1p5/1p6/8/8/8/8/K7 w - - 0 1").bishops, 6 - 120);
    EXPECT_EQ(PieceTermsOf("7k/B7/1p6/8/8/8/8/K7 w - - 0 1").bishops, 6 - 60);
    // Black's bishop on h2 with White pawns g3 and f2, from White's side.
    EXPECT_EQ(PieceTermsOf("k7/8/8/8/8/6P1/5P1b/7K w - - 0 1").bishops, -(6 - 120));
}

TEST_F(KnowledgeTest, RookOnTheSeventhWithTheKingOnTheEighthAndAPasser) {
    // Middlegame root: 14 + 20 for the passer on e6, plus 20 - 3 open files.
    EXPECT_EQ(PieceTermsOf("2rq2k1/R1p3pp/4P3/8/8/8/5PPP/3Q2K1 w - - 0 1").rooks, 14 + 20 + 17);
    // Endgame root: 24 + 20, plus 16 - 3 open files.
    EXPECT_EQ(PieceTermsOf("2r3k1/R1p3pp/4P3/8/8/8/5PPP/6K1 w - - 0 1").rooks, 24 + 20 + 13);
}

TEST_F(KnowledgeTest, LoneBishopAgainstItsOwnPawnColour) {
    struct Case {
        const char* fen;
        int32_t bishops;
    };
    // Black keeps a knight so that only V(d) counts.
    const Case cases[] = {
        {"4k3/8/8/8/8/P1P1P3/8/2B1K1n1 w - - 0 1", -9},           // three more on its colour
        {"4k3/8/8/8/8/1P1P1P2/8/2B1K1n1 w - - 0 1", 9},           // three fewer
        {"4k3/8/8/8/8/1P1P1P1P/P1P1P1P1/2B1K1n1 w - - 0 1", 44},  // eight fewer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        PawnHashEntry entry{};
        const NodeInfo node = Node(Root(c.fen), entry);
        EvalTerms t;
        AddBishopColourAndPatternTerms(node, t);
        EXPECT_EQ(t.bishops, c.bishops);
    }
}

TEST_F(KnowledgeTest, EmptyHFileAfterAPieceOnG5AtTheRoot) {
    PawnHashEntry entry{};
    const NodeInfo node =
        Node(Root("r1bqk2r/ppppbpp1/2n2n2/6B1/8/2N2N2/PPPPPPP1/R2QKB1R w - - 0 1"), entry);
    gEval.openingPatterns = 8;
    gEval.rootSide = kBlack;
    EvalTerms t;
    AddBishopColourAndPatternTerms(node, t);
    EXPECT_EQ(t.misc, 325);
    gEval.rootSide = kWhite;
    t = {};
    AddBishopColourAndPatternTerms(node, t);
    EXPECT_EQ(t.misc, -325);
    gEval.openingPatterns = 0;
    t = {};
    AddBishopColourAndPatternTerms(node, t);
    EXPECT_EQ(t.misc, 0);
}

TEST_F(KnowledgeTest, OpenFilesAtTheKings) {
    // White king g1 with an empty g-file and one pawn each on f and h: -5 x 12;
    // Black king b8 with one pawn on each of a, b, c: -4, subtracted x 12. The
    // king-table corrections are taken off first.
    const char* fen = "1k1q3r/ppprR3/8/8/8/8/5P1P/R2Q2K1 w - - 0 1";
    PawnHashEntry entry{};
    const NodeInfo node = Node(Root(fen), entry);
    ASSERT_TRUE(gEval.phaseFlags & kMiddlegame);
    ASSERT_EQ(entry.flags & (1 | 2 | 4 | 8 | 128), 0);
    EvalTerms t;
    AddKingTerms(node, t);
    const KingCorrections& k = gEval.kingCorrections;
    const int32_t corrections =
        k.whiteKingToVariant[SquareAt(7, 1)] - k.blackKingToVariant[SquareAt(2, 8)];
    EXPECT_EQ(t.king - corrections, -5 * 12 + 4 * 12);
}

}  // namespace
