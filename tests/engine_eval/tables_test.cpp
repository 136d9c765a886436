// Spot values of the knowledge constants, read back by index, and the rule
// that an index past a table's end takes its last value.
#include <gtest/gtest.h>

#include "eval/eval_setup.h"
#include "eval/king_safety.h"
#include "eval/material_table.h"
#include "eval/pawn_structure.h"
#include "eval/piece_terms.h"
#include "eval/table_lookup.h"
#include "knowledge_fixture.h"

using namespace eval;

namespace {

// Files count from 1, so index 4 is the d-file: its -10 is the weak-pawn charge for White's d3 in
// WeakPawnsFacingEnemyPawns. The isolated-pawn table is indexed by the number of such pawns; its
// -2 at two gives the +2 of J(1) - J(2) there.
TEST(KnowledgeTablesTest, PawnStructure) {
    EXPECT_EQ(kWeakPawnByFile[1], -3);
    EXPECT_EQ(kWeakPawnByFile[4], -10);
    EXPECT_EQ(kWeakPawnByFile[6], -8);
    EXPECT_EQ(kIsolatedPawns[2], -2);
    EXPECT_EQ(kIsolatedPawns[5], -14);
    EXPECT_EQ(kIsolatedPawns[8], -34);
    EXPECT_EQ(kIsolatedBishopPair[1], -2);
    EXPECT_EQ(kIsolatedBishopPair[6], -13);
    EXPECT_EQ(kIsolatedBishopPair[8], -20);
    // The argument is signed: a lead of one either way scores nothing, larger positive values
    // score negative and negative ones positive.
    EXPECT_EQ(PawnMajority(1), 0);
    EXPECT_EQ(PawnMajority(-1), 0);
    EXPECT_EQ(PawnMajority(2), -4);
    EXPECT_EQ(PawnMajority(5), -22);
    EXPECT_EQ(PawnMajority(-8), 49);
}

TEST(KnowledgeTablesTest, KingSafety) {
    // These reads go through Clamped, which bounds the index, whereas the plain [] reads in the
    // other tests need an index inside the array.
    EXPECT_EQ(Clamped(kQueenNearKing, 0), -5);
    EXPECT_EQ(Clamped(kQueenNearKing, 2), -4);
    EXPECT_EQ(Clamped(kQueenNearKing, 7), -2);
    EXPECT_EQ(Clamped(kQueenContact, 1), -20);
    EXPECT_EQ(Clamped(kQueenContact, 2), -10);
    EXPECT_EQ(Clamped(kQueenContact, 3), -5);
    EXPECT_EQ(Clamped(kShelter, 0), -50);
    EXPECT_EQ(Clamped(kShelter, 3), -12);
    EXPECT_EQ(Clamped(kShelter, 6), 0);
    // The attack formula's end points: no attacker and thirteen, and beyond.
    EXPECT_EQ(Clamped(kAttackers, 0), 6);
    // The sign turns between these points: no attacker is worth +6, four already cost 16.
    EXPECT_EQ(Clamped(kAttackers, 4), -16);
    EXPECT_EQ(Clamped(kAttackers, 13), -124);
    EXPECT_EQ(Clamped(kAttackers, 16), -124);
}

TEST(KnowledgeTablesTest, MaterialTable) {
    EXPECT_EQ(Clamped(kPawnless, 0), -40);
    EXPECT_EQ(Clamped(kPawnless, 2), -10);
    EXPECT_EQ(Clamped(kPawnless, 7), 0);
    EXPECT_EQ(kOppositeBishopsScale[0][0], 45);
    EXPECT_EQ(kOppositeBishopsScale[2][2], 82);
    EXPECT_EQ(kOppositeBishopsScale[3][4], 90);
    EXPECT_EQ(kOppositeBishopsScale[4][5], 98);
    EXPECT_EQ(kIsolatedAgainstRook[2], -2);
    EXPECT_EQ(kIsolatedAgainstRook[8], -14);
}

// Row 0 serves middlegame roots and row 1 endgame roots. The 24 in row 1 is the one in the endgame
// sum 24 + 20 + 13 of the seventh-rank rook test.
TEST(KnowledgeTablesTest, PieceTerms) {
    EXPECT_EQ(kRookConstants[0].seventhKingOnSeventh, 12);
    EXPECT_EQ(kRookConstants[1].seventhKingOnEighth, 24);
    EXPECT_EQ(kRookConstants[0].onFirstRank, 5);
    EXPECT_EQ(kRookConstants[1].onFirstRank, 0);
    EXPECT_EQ(kRookConstants[0].onSeventhRank, 28);
    EXPECT_EQ(kRookConstants[1].onHalfOpenFile, 5);
    EXPECT_EQ(kRookConstants[0].onOpenFile, 10);
    EXPECT_EQ(kKnightKingRank[3], 8);
    EXPECT_EQ(kKnightKingRank[5], 3);
    EXPECT_EQ(kPasserKingEscort[0], 11);
    EXPECT_EQ(kPasserKingEscort[2], 60);
    // The argument is own pawns on the bishop's colour minus those on the other, so negative
    // values are valid: pawns on a3, c3 and e3 beside a c1 bishop give 3 and -9.
    EXPECT_EQ(BishopPawnColour(0), 0);
    EXPECT_EQ(BishopPawnColour(3), -9);
    EXPECT_EQ(BishopPawnColour(7), -35);
    EXPECT_EQ(BishopPawnColour(8), -35);  // past the table
    EXPECT_EQ(BishopPawnColour(-1), 2);
    EXPECT_EQ(BishopPawnColour(-8), 44);
    EXPECT_EQ(kKingToCentroid[0], 1);
    EXPECT_EQ(kKingToCentroid[4], -28);
    EXPECT_EQ(kKingToAverageFile[0][3], -11);
    EXPECT_EQ(kKingToAverageFile[1][7], -90);
}

TEST_F(KnowledgeTest, PassedPawnTablesFollowTheirOptions) {
    // The option must be set before Root, which prepares gEval with the options current at that
    // moment.
    Option("Passed Pawns", "200");
    Root("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    // A reference into the global gEval, not a copy: another Root call before the checks could
    // change what they read.
    const PassedPawnTables& t = gEval.passedPawns;
    EXPECT_EQ(t.passed[0][6], 108);  // 54 at 200 percent
    // The second index is the rank seen from the pawn's own side: a Black passer on c3 stands on
    // its sixth and scores this 69 in an endgame root.
    EXPECT_EQ(t.passed[1][6], 69);   // the endgame row keeps its own option
    EXPECT_EQ(t.connected[0][4], 42);
    EXPECT_EQ(t.connected[1][7], 175);
    EXPECT_EQ(t.free[0][5], 180);
    EXPECT_EQ(t.free[1][4], 60);
}

}  // namespace
