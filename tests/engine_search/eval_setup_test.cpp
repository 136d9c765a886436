// Root set-up of the evaluation: phase, tables, weights, keys and draw offsets.
#include "eval/eval_setup.h"

#include <gtest/gtest.h>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "eval/piece_square.h"
#include "eval/pst_base_tables.h"
#include "search_fixture.h"

using namespace eval;

namespace {

constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// Both sides with all pieces but developed: a middlegame root.
constexpr const char* kMiddlegameFen =
    "r1b1k2r/pppq1ppp/2n2n2/8/8/2N2N2/PPP1BPPP/1K1RQ2R w - - 0 1";

class EvalSetupTest : public SearchTest {};

Square Sq(const char* name) {
    return SquareAt(name[0] - 'a' + 1, name[1] - '0');
}

TEST_F(EvalSetupTest, PhaseOfTheRoot) {
    struct Case {
        const char* fen;
        const char* moves;
        uint32_t phase;
    } cases[] = {
        // Everything at home after 10 plies of pawn moves: still the opening.
        {kStart, "a2a3 a7a6 b2b3 b7b6 h2h3 h7h6 g2g3 g7g6 a3a4 a6a5", kOpening},
        // The same position reached after 30 plies counts as middlegame.
        {kStart,
         "a2a3 a7a6 b2b3 b7b6 h2h3 h7h6 g2g3 g7g6 a3a4 a6a5 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 "
         "f6g8 "
         "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8",
         kMiddlegame},
        // King and pawn against king: a lead of 100 is no bare king.
        {"8/8/8/4k3/8/8/4P3/4K3 w - - 0 1", "", kEndgame | kPawnsOnly},
        {"8/8/8/4k3/8/8/8/2B1KN2 w - - 0 1", "", kBlackBareKing},
        {"2b1kn2/8/8/8/4K3/8/8/8 w - - 0 1", "", kWhiteBareKing},
    };
    for (const Case& c : cases) {
        PrepareRootFor(c.fen, 1, c.moves);
        EXPECT_EQ(gEval.phaseFlags, c.phase) << c.fen << " / " << c.moves;
    }
}

TEST_F(EvalSetupTest, EndgameMaterialRules) {
    // Two queens and four heavy pieces are never an endgame, whatever the rest.
    EXPECT_EQ(IsEndgameMaterial(1055 + 541, 1055 + 541, 4, 0, 1, 1, 0, 0), 0);
    EXPECT_EQ(IsEndgameMaterial(1055 + 541, 1055 + 541, 4, 1, 1, 1, 16, 16), 0);
    // Rule 2: little piece material.
    EXPECT_EQ(IsEndgameMaterial(1055 + 541, 541 + 325, 3, 1, 1, 0, 8, 8), 1);
    // The full set of pieces is not.
    EXPECT_EQ(IsEndgameMaterial(3939, 3939, 6, 8, 1, 1, 8, 8), 0);
    // Rule 10: with queens off and rooks on, many minors are still no endgame.
    EXPECT_EQ(IsEndgameMaterial(2382, 2382, 4, 8, 0, 0, 16, 16), 0);
}

TEST_F(EvalSetupTest, DefaultsLeaveValuesUnshifted) {
    PrepareRootFor("r3k2r/pp3ppp/2n5/3p4/3P4/2N5/PP3PPP/R3K2R w KQkq - 0 1", 1);
    EXPECT_EQ(gEval.bishopPairValue, 28);
    const int32_t mid[8] = {0, 0, 10, 14, 20, 28, 54, 77};
    const int32_t end[8] = {0, 0, 15, 22, 32, 44, 69, 93};
    for (int r = 0; r < 8; ++r) {
        EXPECT_EQ(gEval.passedPawns.passed[0][r], mid[r]);
        EXPECT_EQ(gEval.passedPawns.passed[1][r], end[r]);
    }
    // Knights: the base table unchanged outside the opening rules.
    for (Square s = 1; s <= 64; ++s) {
        if (s == Sq("c3") || s == Sq("c6")) continue;  // the d4/d5 rule
        EXPECT_EQ(gEval.pst[kWhiteKnight][s], BaseTableAt(kKnightTable, s)) << s;
        EXPECT_EQ(gEval.pst[kBlackKnight][s], BaseTableAt(kKnightTable, Mirror(s))) << s;
    }
    // Bishops: base + 4 on a square no rule touches.
    EXPECT_EQ(gEval.pst[kWhiteBishop][Sq("d4")], BaseTableAt(kBishopTable, Sq("d4")) + 4);
    EXPECT_EQ(gEval.pst[kBlackBishop][Sq("d5")], BaseTableAt(kBishopTable, Sq("d4")) + 4);
}

TEST_F(EvalSetupTest, PieceValueOptionsShiftWholeTables) {
    const std::string fen = kMiddlegameFen;
    PrepareRootFor(fen, 1);
    ASSERT_FALSE(gEval.rootIsEndgamePhase());
    int32_t before[2][65];
    for (Square s = 1; s <= 64; ++s) {
        before[0][s] = gEval.pst[kWhiteRook][s];
        before[1][s] = gEval.pst[kBlackRook][s];
    }
    for (auto [value, shift] :
         {std::pair{"200", 541}, std::pair{"101", 5}, std::pair{"50", -270}}) {
        QuellarSetParam("Rook", value);
        PrepareRootFor(fen, 1);
        for (Square s = 1; s <= 64; ++s) {
            EXPECT_EQ(gEval.pst[kWhiteRook][s], before[0][s] + shift) << value << " " << s;
            EXPECT_EQ(gEval.pst[kBlackRook][s], before[1][s] + shift) << value << " " << s;
        }
    }
}

TEST_F(EvalSetupTest, KingShelterInTheMiddlegame) {
    // White king b1 behind a2 b2 c2 against a Black queen.
    PrepareRootFor(kMiddlegameFen, 1);
    ASSERT_EQ(gEval.phaseFlags & kMiddlegame, kMiddlegame);
    EXPECT_EQ(gEval.pst[kWhiteKing][kB1], 5);
    EXPECT_EQ(gEval.pst[kWhiteKing][kA1], -12);
}

TEST_F(EvalSetupTest, BareKingAgainstBishopAndKnightGoesToTheBishopsCorner) {
    // Light-squared bishop (f1 is light): the lone king is driven to a8 and h1.
    PrepareRootFor("8/8/8/4k3/8/8/8/4KBN1 w - - 0 1", 1);
    ASSERT_EQ(gEval.phaseFlags, kBlackBareKing);
    EXPECT_EQ(gEval.pst[kBlackKing][kA8], -124);
    EXPECT_EQ(gEval.pst[kBlackKing][kH1], -124);
    EXPECT_EQ(gEval.pst[kBlackKing][kA1], -48);
    EXPECT_EQ(gEval.pst[kBlackKing][kH8], -48);
    // Dark-squared bishop (c1): the dark corners.
    PrepareRootFor("8/8/8/4k3/8/8/8/2B1K1N1 w - - 0 1", 1);
    EXPECT_EQ(gEval.pst[kBlackKing][kA1], -124);
    EXPECT_EQ(gEval.pst[kBlackKing][kH8], -124);
}

TEST_F(EvalSetupTest, DrawScoreOffsets) {
    QuellarSetParam("Draw Score", "300");
    PrepareRootFor("8/8/8/4k3/8/8/4P3/4K3 b - - 0 1", 1);  // endgame, Black at the root
    EXPECT_EQ(gEval.drawOffset[kBlack], 75);
    EXPECT_EQ(gEval.drawOffset[kWhite], -75);
    PrepareRootFor(kStart, 1);
    EXPECT_EQ(gEval.drawOffset[kWhite], 300);
    EXPECT_EQ(gEval.drawOffset[kBlack], -300);
    QuellarSetParam("Draw Score", "-301");  // refused: the old value stays
    PrepareRootFor(kStart, 1);
    EXPECT_EQ(gEval.drawOffset[kWhite], 300);
}

TEST_F(EvalSetupTest, TestSwitchChangesBothKeysAndNothingElse) {
    PrepareRootFor(kStart, 1);
    const uint32_t searchKey = gEval.searchKey.key, evalKey = gEval.evalKey.key;
    int32_t pst[16][65];
    std::copy(&gEval.pst[0][0], &gEval.pst[0][0] + 16 * 65, &pst[0][0]);
    QuellarSetParam("test1", "true");
    PrepareRootFor(kStart, 1);
    EXPECT_NE(gEval.searchKey.key, searchKey);
    EXPECT_NE(gEval.evalKey.key, evalKey);
    EXPECT_TRUE(std::equal(&pst[0][0], &pst[0][0] + 16 * 65, &gEval.pst[0][0]));
    QuellarSetParam("test1", "false");
    PrepareRootFor(kStart, 1);
    EXPECT_EQ(gEval.searchKey.key, searchKey);
    EXPECT_EQ(gEval.evalKey.key, evalKey);
}

TEST_F(EvalSetupTest, EndgameAfterCapturesTable) {
    // Full middlegame material: each bit takes one piece of its kind. Trading
    // the queens and one rook each is no endgame yet; one of every kind is.
    PrepareRootFor("r3k2r/pppq1ppp/2nbbn2/8/8/2NBBN2/PPPQ1PPP/R3K2R w KQkq - 0 1", 1);
    ASSERT_FALSE(gEval.rootIsEndgamePhase());
    EXPECT_EQ(gEval.endgameAfterCaptures[0], 0);
    EXPECT_EQ(gEval.endgameAfterCaptures[128 | 64 | 32 | 16], 0);
    EXPECT_EQ(gEval.endgameAfterCaptures[255], 1);
    // A bit whose piece the side no longer has removes nothing.
    PrepareRootFor("r3k2r/ppp2ppp/2nbbn2/8/8/2NBBN2/PPP2PPP/R3K2R w KQkq - 0 1", 1);
    ASSERT_FALSE(gEval.rootIsEndgamePhase());
    EXPECT_EQ(gEval.endgameAfterCaptures[128 | 64], gEval.endgameAfterCaptures[0]);
    // An endgame root marks nothing.
    PrepareRootFor("8/8/8/4k3/8/8/4P3/4K3 w - - 0 1", 1);
    for (int m = 0; m < 256; ++m) EXPECT_EQ(gEval.endgameAfterCaptures[m], 0);
}

// Make keeps the piece-square score with the same tables: after any legal
// move the child's score equals the sum computed from scratch.
TEST_F(EvalSetupTest, IncrementalScoreMatchesTheTables) {
    for (const char* fen :
         {"r3k2r/pp1n1ppp/2pbbn2/q2p4/3P4/2NBBN2/PPPQ1PPP/R3K2R w KQkq - 0 1",
          "r3k2r/1P4p1/8/2pP4/8/8/6p1/R3K2R w KQkq c6 0 1", "8/8/8/4k3/8/8/8/4KBN1 w - - 0 1"}) {
        PlyRecord* root = PrepareRootFor(fen, 1);
        ASSERT_EQ(root->pstScore, RootPstScore(searchContext.board, root->side)) << fen;
        Move moves[256];
        const int n = GenerateLegalMoves(searchContext, root, moves, 256);
        ASSERT_GT(n, 0);
        for (int i = 0; i < n; ++i) {
            root->currentMove = moves[i];
            PlyRecord* child = MakeMove(searchContext, root);
            ASSERT_NE(child, nullptr);
            EXPECT_EQ(child->pstScore, RootPstScore(searchContext.board, child->side))
                << fen << " move " << i;
            UnmakeMove(searchContext, root);
        }
    }
}

}  // namespace
