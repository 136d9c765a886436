// The pawn-structure entry: passed and weak pawns, counts and flags.
#include <gtest/gtest.h>

#include "eval/eval_setup.h"
#include "knowledge_fixture.h"
#include "search/hash_tables.h"

using namespace eval;

namespace {

constexpr uint64_t Bit(const char* sq) {
    return SquareBit(SquareAt(sq[0] - 'a' + 1, sq[1] - '0'));
}

PawnHashEntry EntryFor(const std::string& fen) {
    PawnHashEntry e{};
    KnowledgeTest::Node(KnowledgeTest::Root(fen), e);
    return e;
}

TEST_F(KnowledgeTest, LonePassedPawnScoresItsEndgameValueAsAWeakPawn) {
    // e5 in an endgame root: passed 44, weak on the e-file -10, no Black pawn on
    // the file -2 (and Black's rook bonus -7).
    const PawnHashEntry w = EntryFor("4k3/8/8/4P3/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(w.whitePassed, Bit("e5"));
    EXPECT_EQ(w.whiteWeak, Bit("e5"));
    EXPECT_EQ(w.mgScore, 44 - 10 - 2);
    EXPECT_EQ(w.blackRookBonus, -7);
    // The colour-mirrored structure gives the negated values in Black's fields.
    const PawnHashEntry b = EntryFor("4k3/8/8/8/4p3/8/8/4K3 b - - 0 1");
    EXPECT_EQ(b.blackPassed, Bit("e4"));
    EXPECT_EQ(b.mgScore, -(44 - 10 - 2));
    EXPECT_EQ(b.whiteRookBonus, 7);
}

TEST_F(KnowledgeTest, PassedPawnRules) {
    // Doubled pawns: only the rear one fails the passed test.
    EXPECT_EQ(EntryFor("4k3/8/8/4P3/4P3/8/8/4K3 w - - 0 1").whitePassed, Bit("e5"));
    // An enemy pawn ahead on a neighbouring file stops it; one behind does not.
    EXPECT_EQ(EntryFor("4k3/3p4/8/4P3/8/8/8/4K3 w - - 0 1").whitePassed, 0u);
    EXPECT_EQ(EntryFor("4k3/8/8/4P3/3p4/8/8/4K3 w - - 0 1").whitePassed, Bit("e5"));
    // No pawn is passed in the opening phase.
    EXPECT_EQ(EntryFor("rnbqkbnr/ppp2ppp/8/8/8/8/PPP2PPP/RNBQKBNR w KQkq - 0 1").whitePassed, 0u);
    // A middlegame root scores the middlegame value and keeps the difference for the endgame.
    const PawnHashEntry m = EntryFor("r2qk2r/pp3ppp/2n5/3P4/8/2N5/PP3PPP/R2QK2R w KQkq - 0 10");
    ASSERT_TRUE(gEval.phaseFlags & kMiddlegame);
    EXPECT_EQ(m.whitePassed, Bit("d5"));
}

TEST_F(KnowledgeTest, MinorPawnBonusAndOneWing) {
    struct Case {
        const char* fen;
        int8_t bonus;
    };
    const Case cases[] = {
        {"4k3/4p3/8/8/8/8/4P3/4K3 w - - 0 1", 0},    // one pawn each
        {"4k3/4p3/8/8/8/8/8/4K3 w - - 0 1", 34},     // wp 0, bp 1
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", -34},    // wp 1, bp 0
        {"4k3/p3p3/8/8/8/8/4P3/4K3 w - - 0 1", 17},  // wp 1, bp 2 with a Black passer
        {"4k3/3pp3/8/8/8/8/4P3/4K3 w - - 0 1", 34},  // wp 1, bp 2, no Black passer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        EXPECT_EQ(EntryFor(c.fen).minorPawnBonus, c.bonus);
    }
    EXPECT_EQ(EntryFor("4k3/p1p5/8/8/8/8/1P6/4K3 w - - 0 1").oneWing, 1);
    EXPECT_EQ(EntryFor("4k3/p7/8/8/8/8/7P/4K3 w - - 0 1").oneWing, 0);
}

TEST_F(KnowledgeTest, PreferOpenPositionsOnlyMovesTheClosedCentreTerm) {
    // A locked centre: rams on c, d, e, f; White to move at the root pays 20.
    const char* closed = "r1bqkbnr/pp4pp/2n5/2pPpP2/2P1P3/8/PP4PP/RNBQKBNR w KQkq - 0 8";
    const PawnHashEntry on = EntryFor(closed);
    EXPECT_EQ(on.flags & 128, 128);
    Option("Prefer Open Positions", "false");
    const PawnHashEntry off = EntryFor(closed);
    EXPECT_EQ(on.mgScore - off.mgScore, -20);
    EXPECT_EQ(on.whiteBishopPairBonus, off.whiteBishopPairBonus);
    // With Black to move at the root the term changes sign.
    const PawnHashEntry blackOff = EntryFor(MirrorFen(closed));
    Option("Prefer Open Positions", "true");
    const PawnHashEntry blackOn = EntryFor(MirrorFen(closed));
    EXPECT_EQ(blackOn.flags & 128, 128);
    EXPECT_EQ(blackOn.mgScore - blackOff.mgScore, 20);
}

TEST_F(KnowledgeTest, WeakPawnsFacingEnemyPawns) {
    // White d3 against Black c3 and e3 in an endgame root, every term by hand:
    // d3 passed 22, weak -10, fixed with a level neighbour -12, open file -2;
    // c3 passed 69, weak -8, open file -2; e3 passed 69, weak -10, open file -2;
    // isolated J(1) - J(2) = +2.
    const PawnHashEntry e = EntryFor("4k3/8/8/8/8/2pPp3/8/4K3 w - - 0 1");
    EXPECT_EQ(e.whiteWeak, Bit("d3"));
    EXPECT_EQ(e.blackWeak, Bit("c3") | Bit("e3"));
    EXPECT_EQ(e.whiteIsolated, 1);
    EXPECT_EQ(e.blackIsolated, 2);
    EXPECT_EQ(e.mgScore, (22 - 10 - 12 - 2) - (69 - 8 - 2) - (69 - 10 - 2) + 2);
}

}  // namespace

namespace {

TEST_F(KnowledgeTest, EverySearchStartComputesPawnEntriesForItsOwnRoot) {
    // The closed-centre term depends on the side to move at the root; an entry
    // kept from the previous search (same pawns, other root side) must not be used.
    ASSERT_TRUE(AllocateContextTables());
    const char* closed = "r1bqkbnr/pp4pp/2n5/2pPpP2/2P1P3/8/PP4PP/RNBQKBNR w KQkq - 0 8";
    const int16_t whiteRoot = ProbePawnHash(searchContext, *Root(closed)).mgScore;
    std::string blackToMove(closed);
    blackToMove.replace(blackToMove.find(" w "), 3, " b ");
    const int16_t blackRoot = ProbePawnHash(searchContext, *Root(blackToMove)).mgScore;
    EXPECT_EQ(blackRoot - whiteRoot, 40);
}

}  // namespace
