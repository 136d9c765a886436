// King safety: the shelter, the queen next to the king and the endgame forms.
#include "eval/king_safety.h"

#include <gtest/gtest.h>

#include "knowledge_fixture.h"

using namespace eval;

namespace {

int32_t Safety(const std::string& fen, int side, uint8_t* threat = nullptr) {
    PawnHashEntry entry{};
    PlyRecord* root = KnowledgeTest::Root(fen);
    const NodeInfo node = KnowledgeTest::Node(root, entry);
    root->threatFlag = 0;
    const int32_t v = KingSafetyOf({node.ctx, node.ply, node.pawns, side, node.endgameLike});
    if (threat) *threat = root->threatFlag;
    return v;
}

// Middlegame roots: both queens and all rooks keep the endgame rules away.
TEST_F(KnowledgeTest, UnattackedCastledKingWithFullShelter) {
    // g1 with f2 g2 h2: S = 6, U(6) = 0, no attackers: base T(0) = 6, v = 6 / 2 = 3.
    // Kings on the same wing; the enemy queen is on d8, so no file penalty applies.
    EXPECT_EQ(Safety("r2q1rk1/5ppp/8/8/8/8/5PPP/R2Q1RK1 w - - 0 1", kWhite), 3);
    // Without the g-pawn the king pays Black's phase sum (6 + 3 + 3 = 12) and the
    // shelter falls to 4: Sh = U(4) = 0 still, and the two pawns in front stay.
    EXPECT_EQ(Safety("r2q1rk1/5ppp/8/8/8/8/5P1P/R2Q1RK1 w - - 0 1", kWhite), 3 - 12);
    // The same for Black's king, mirrored.
    EXPECT_EQ(Safety("r2q1rk1/5ppp/8/8/8/8/5PPP/R2Q1RK1 w - - 0 1", kBlack), 3);
}

TEST_F(KnowledgeTest, QueenNextToTheKingAloneOrBackedUp) {
    // Black queen g3 attacks h2, which only the king defends (own(h2) = 1). Alone
    // it is the X form; with a bishop behind it on f4 the contact form, and with
    // "Combinations" All and Black to move the threat flag goes up.
    const char* alone = "r4rk1/5ppp/8/8/8/6q1/5PPP/R2Q1RK1 b - - 0 1";
    const char* backed = "r4rk1/5ppp/8/8/5b2/6q1/5PPP/R2Q1RK1 b - - 0 1";
    uint8_t threat = 0;
    Safety(alone, kWhite, &threat);
    EXPECT_EQ(threat, 0);
    Safety(backed, kWhite, &threat);
    EXPECT_EQ(threat, 1);
    Option("Combinations", "Most");  // bit 0 clear
    Safety(backed, kWhite, &threat);
    EXPECT_EQ(threat, 0);
    Option("Combinations", "All");
    Safety("r4rk1/5ppp/8/8/5b2/6q1/5PPP/R2Q1RK1 w - - 0 1", kWhite, &threat);
    EXPECT_EQ(threat, 0);  // the attacker is not to move
}

TEST_F(KnowledgeTest, EndgameKingSafety) {
    // No queens, a lone Black minor: E = 1 < 2 gives 0.
    EXPECT_EQ(Safety("4k3/8/8/8/8/8/3n3P/4K3 w - - 0 1", kWhite), 0);
    // A rook (E = 3) on the fourth rank attacks c4, d4 and e4 next to a king on
    // d3, each also defended by the king: a = 3, c = 0, -(3 * 3) / 2 = -4.
    EXPECT_EQ(Safety("4k3/8/8/8/r7/3K4/7P/8 w - - 0 1", kWhite), -4);
}

}  // namespace
