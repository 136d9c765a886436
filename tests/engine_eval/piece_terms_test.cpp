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

// White's rook terms alone: moving White's king changes no other White rook
// term, so a pair of positions that differ only in the king shows the rooks'
// support for each other and the boxed-in penalty.
int32_t WhiteRooks(const std::string& fen) {
    PawnHashEntry entry{};
    const NodeInfo node = KnowledgeTest::Node(KnowledgeTest::Root(fen), entry);
    EXPECT_FALSE(gEval.rootIsEndgamePhase()) << fen;
    EvalTerms t;
    AddPieceTerms(node, kWhite, t);
    return t.rooks;
}

TEST_F(KnowledgeTest, RooksSeeingEachOtherAndBoxedInRooks) {
    const RookConstants& k = kRookConstants[0];
    struct Case {
        const char* fen;
        const char* kingMoved;
        int32_t difference;  // first minus second
    } cases[] = {
        // Rooks a1 and a4 on a half-open file, the king on a3 between them.
        {"rnbqkbnr/pppppppp/8/8/R7/8/1PPPPPPP/RNBQKBN1 w - - 0 1",
         "rnbqkbnr/pppppppp/8/8/R7/K7/1PPPPPPP/RNBQ1BN1 w - - 0 1", 2 * k.onHalfOpenFile},
        // The same on an open file (no Black rook on it to pin the one on a4).
        {"1nbqkbnr/1ppppppp/8/8/R7/8/1PPPPPPP/RNBQKBN1 w - - 0 1",
         "1nbqkbnr/1ppppppp/8/8/R7/K7/1PPPPPPP/RNBQ1BN1 w - - 0 1", 2 * k.onOpenFile},
        // Rooks a1 and h1 on the first rank, the king on e1 between them.
        {"rnbqkbnr/pppppppp/8/8/8/1BNQBN2/PPPPKPPP/R6R w - - 0 1",
         "rnbqkbnr/pppppppp/8/8/8/1BNQBN2/PPPP1PPP/R3K2R w - - 0 1", 2 * k.onFirstRank},
        // A third (promoted) rook on d1: a1-d1-h1 give four supports, with the
        // king on e1 only a1-d1 is left.
        {"rnbqkbnr/pppppppp/8/8/8/1BNQBN2/PPPPKPPP/R2R3R w - - 0 1",
         "rnbqkbnr/pppppppp/8/8/8/1BNQBN2/PPPP1PPP/R2RK2R w - - 0 1", 2 * k.onFirstRank},
        // Boxed in on the edge file by the king on g4.
        {"rnbqkbnr/pppppppp/8/8/6KR/8/PPPPPPPP/1NBQ1BN1 w - - 0 1",
         "rnbqkbnr/pppppppp/8/8/7R/6K1/PPPPPPPP/1NBQ1BN1 w - - 0 1", -8},
        // Boxed in between a knight and the king.
        {"rnbqkbnr/pppppppp/8/8/2NRK3/8/PPPPPPPP/1NBQ1B2 w - - 0 1",
         "rnbqkbnr/pppppppp/8/8/2NR4/4K3/PPPPPPPP/1NBQ1B2 w - - 0 1", -8},
        // h3 is the square before a4 but not its neighbour; nor is a5 after
        // h4. Both rooks stay boxed in by their knight, whatever the king does.
        {"rnbqkbnr/pppppppp/8/8/RN6/7K/PPPPPPPP/1NBQ1B2 w - - 0 1",
         "rnbqkbnr/pppppppp/8/8/RN6/6K1/PPPPPPPP/1NBQ1B2 w - - 0 1", 0},
        {"rnbqkbnr/pppppppp/8/K7/6NR/8/PPPPPPPP/1NBQ1B2 w - - 0 1",
         "rnbqkbnr/pppppppp/8/8/6NR/K7/PPPPPPPP/1NBQ1B2 w - - 0 1", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WhiteRooks(c.fen) - WhiteRooks(c.kingMoved), c.difference) << c.fen;
    }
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

// The king terms without the king-table corrections.
int32_t KingTermsLessCorrections(const std::string& fen) {
    PawnHashEntry entry{};
    const NodeInfo node = KnowledgeTest::Node(KnowledgeTest::Root(fen), entry);
    EXPECT_FALSE(node.endgame) << fen;
    EXPECT_EQ(entry.flags & 128, 0) << fen;
    EvalTerms t;
    AddKingTerms(node, t);
    const KingCorrections& k = gEval.kingCorrections;
    const Square wk = KingSquare(*node.ctx, kWhite), bk = KingSquare(*node.ctx, kBlack);
    return t.king - (k.whiteKingToVariant[wk] - k.blackKingToVariant[bk]);
}

TEST_F(KnowledgeTest, KingBetweenItsRooksWithoutCastlingRights) {
    // Each pair differs only in one rook: between the rooks the king pays
    // 4 x the enemy phase (16), 2 x (10) when the enemy has no queen.
    struct Case {
        const char* between;
        const char* beside;
        int32_t difference;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/2NBBN2/PPPPQPPP/R3K2R w - - 0 1",
         "rnbqkbnr/pppppppp/8/8/8/2NBBN2/PPPPQPPP/RR2K3 w - - 0 1", -4 * 16},
        {"rnb1kbnr/pppppppp/8/8/8/2NBBN2/PPPPQPPP/R3K2R w - - 0 1",
         "rnb1kbnr/pppppppp/8/8/8/2NBBN2/PPPPQPPP/RR2K3 w - - 0 1", -2 * 10},
        {"r3k2r/ppppqppp/2nbbn2/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1",
         "rr2k3/ppppqppp/2nbbn2/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", 4 * 16},
        // The rook on the lower square stands on the higher file.
        {"rnbqkbnr/pppppppp/8/8/8/R1NBBN2/PPPPQPPP/4K2R w - - 0 1",
         "rnbqkbnr/pppppppp/8/8/8/2NBBNR1/PPPPQPPP/4K2R w - - 0 1", -4 * 16},
        // The king on a rook's file is not between.
        {"rnbqkbnr/pppppppp/8/8/8/2NBBN2/PPPPQPPP/4KR1R w - - 0 1",
         "rnbqkbnr/pppppppp/8/8/8/2NBBN2/PPPPQPPP/4K1RR w - - 0 1", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KingTermsLessCorrections(c.between) - KingTermsLessCorrections(c.beside),
                  c.difference)
            << c.between;
    }
}

}  // namespace
