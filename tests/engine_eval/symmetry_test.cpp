// Colour symmetry: a position and its colour-mirrored twin, each taken from
// its side to move, evaluate alike. The positions are the test suites' and
// those reached from them by random legal moves.
//
// Two parts of the rules do not treat the colours alike, and positions where
// they differ are left out: the kings' distance to the pawns' centre of gravity
// (the centre square truncates its rank, so a rank average of 4.5 gives rank 4
// for White and for the mirror alike), and the rook scan of a passed pawn, which
// takes the last-listed slider of the attack table (the list order is by square
// and so reverses in the mirror). Terms that depend on the root side (draw
// offsets, the closed-centre term, the opening patterns) mirror with the side
// to move and stay in.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "board/position.h"
#include "eval/eval_setup.h"
#include "knowledge_fixture.h"

using namespace eval;

namespace {

std::vector<std::string> SuitePositions() {
    std::vector<std::string> fens;
    for (const char* name : {"bratko-kopec.epd", "wac.epd"}) {
        std::ifstream in(std::string(VELMORA_DATA) + "/epd/" + name);
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string a, b, c, d;
            if (!(words >> a >> b >> c >> d)) continue;
            std::ostringstream fen;
            fen << a << ' ' << b << ' ' << c << ' ' << d << " 0 1";
            fens.push_back(fen.str());
        }
    }
    return fens;
}

// A passed pawn attacked along its file by two rooks or queens of one side.
bool RookScanDependsOnOrder(const PawnHashEntry& e) {
    for (Square s = 1; s <= 64; ++s) {
        if (((e.whitePassed | e.blackPassed) & SquareBit(s)) == 0) continue;
        for (int side = 0; side < 2; ++side) {
            const AttackEntry& a = searchContext.attackTable[side][s];
            int onFile = 0;
            for (uint32_t i = 0; i < a.attackers && i < kMaxAttackers; ++i) {
                const int kind = KindOf(searchContext.board[a.squares[i]]);
                if ((kind == kRook || kind == kQueen) && FileOf(a.squares[i]) == FileOf(s))
                    ++onFile;
            }
            if (onFile >= 2) return true;
        }
    }
    return false;
}

bool OrderDependent(const std::string& fen) {
    PawnHashEntry e{};
    KnowledgeTest::Node(KnowledgeTest::Root(fen), e);
    return RookScanDependsOnOrder(e);
}

TEST_F(KnowledgeTest, MirroredTwinsEvaluateAlike) {
    const std::vector<std::string> suite = SuitePositions();
    ASSERT_GT(suite.size(), 300u);
    std::mt19937 random(20261218);
    int compared = 0, skipped = 0;
    for (const std::string& start : suite) {
        std::string fen = start;
        for (int step = 0; step < 8; ++step) {
            const std::string twin = MirrorFen(fen);
            const EvalBreakdown a = Explain(fen);
            const bool orderA = OrderDependent(fen);
            const EvalBreakdown b = Explain(twin);
            const bool orderB = OrderDependent(twin);
            if (a.kingToCentroid != -b.kingToCentroid || orderA || orderB) {
                ++skipped;
            } else {
                ++compared;
                EXPECT_EQ(a.sideToMoveTotal, b.sideToMoveTotal) << fen << " | " << twin;
                EXPECT_EQ(a.draw, b.draw) << fen;
            }
            // One random legal move on.
            Root(fen);
            Move moves[256];
            const int n = GameLegalMoves(moves, 256);
            if (n == 0) break;
            if (!PlayGameMove(moves[random() % n])) break;
            const GameHistoryEntry& now = gamePosition.history[gamePosition.current];
            char text[128];
            PositionToFen(gamePosition.board, now.side, now.flags, text, sizeof text);
            fen = text;
        }
    }
    EXPECT_GT(compared, 2000);
    EXPECT_LT(skipped * 4, compared);
}

}  // namespace
