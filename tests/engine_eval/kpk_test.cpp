// King and pawn against king: the rule set against its own examples and
// against an exact retrograde solution computed here.
#include "eval/kpk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "knowledge_fixture.h"

using namespace eval;

namespace {

constexpr Square Sq(const char* name) {
    return SquareAt(name[0] - 'a' + 1, name[1] - '0');
}
Square FlipFile(Square s) {
    return SquareAt(9 - FileOf(s), RankOf(s));
}
Square FlipRank(Square s) {
    return SquareAt(FileOf(s), 9 - RankOf(s));
}

struct KpkCase {
    const char* attackingKing;
    const char* pawn;
    const char* defendingKing;
    int pawnSideToMove;  // 1: the side with the pawn moves
    int32_t expected;
};

// White owns the pawn; every case is also checked with the board mirrored
// left-right and with the colours exchanged.
const KpkCase kCases[] = {
    {"e6", "e5", "e8", 1, 500},  // opposition taken: wins either way
    {"e6", "e5", "e8", 0, 500},
    {"b6", "a6", "a8", 1, 0},    // rook pawn with the defender in the corner
    {"e1", "e2", "e3", 0, 0},    // defended pawn, defender keeps the opposition
    {"a1", "e4", "d4", 0, 0},    // the undefended pawn falls
    {"a1", "e4", "h1", 1, 500},  // the defender is outside the square
    {"d6", "d7", "b8", 1, 500},
};

TEST(KpkTest, RuleExamplesForBothSidesAndMirroredFiles) {
    for (const KpkCase& c : kCases) {
        const Square a = Sq(c.attackingKing), p = Sq(c.pawn), d = Sq(c.defendingKing);
        const int toMove = c.pawnSideToMove ? kWhite : kBlack;
        SCOPED_TRACE(std::string(c.attackingKing) + " " + c.pawn + " " + c.defendingKing);
        EXPECT_EQ(KpkValue(toMove, kWhite, a, d, p), c.expected);
        EXPECT_EQ(KpkValue(toMove, kWhite, FlipFile(a), FlipFile(d), FlipFile(p)), c.expected);
        // Black's pawn moving down the board, Black to move when White moved above.
        EXPECT_EQ(KpkValue(1 - toMove, kBlack, FlipRank(a), FlipRank(d), FlipRank(p)), c.expected);
        EXPECT_EQ(KpkValue(1 - toMove, kBlack, FlipFile(FlipRank(a)), FlipFile(FlipRank(d)),
                           FlipFile(FlipRank(p))),
                  c.expected);
    }
}

TEST_F(KnowledgeTest, KpkDecidesTheWholeEvaluation) {
    // A win adds 500 to material and piece-square values; a draw is exactly 0.
    EXPECT_EQ(Evaluate("4k3/8/4K3/4P3/8/8/8/8 b - - 0 1"),
              Fast("4k3/8/4K3/4P3/8/8/8/8 b - - 0 1") - 500);
    EXPECT_EQ(Evaluate("k7/8/KP6/8/8/8/8/8 w - - 0 1"), Evaluate("k7/8/1K6/P7/8/8/8/8 w - - 0 1"));
    EXPECT_EQ(Evaluate("k7/8/1K6/P7/8/8/8/8 w - - 0 1"), 0);
    EXPECT_EQ(Evaluate("8/8/8/8/8/4k3/4P3/4K3 b - - 0 1"), 0);
}

// ------------------------------------------------------------ exact oracle
// White king, Black king, White pawn; White wins when the pawn promotes
// without the new queen being taken at once.
class KpkOracle {
  public:
    KpkOracle() : result_(2 * 64 * 64 * 64, kUnknown) { Solve(); }
    // 1 win for White, 0 draw; stm 0 White.
    int Win(int stm, Square wk, Square bk, Square wp) const {
        return result_[Index(stm, wk, bk, wp)] == kWin;
    }
    static bool Legal(int stm, Square wk, Square bk, Square wp) {
        if (wk == bk || wk == wp || bk == wp) return false;
        if (RankOf(wp) < 2 || RankOf(wp) > 7) return false;
        if (Dist(wk, bk) < 2) return false;
        // The side not to move must not be in check.
        if (stm == kWhite && PawnAttacks(wp, bk)) return false;
        return true;
    }

  private:
    static constexpr uint8_t kUnknown = 0, kWin = 1, kDraw = 2;
    std::vector<uint8_t> result_;
    static size_t Index(int stm, Square wk, Square bk, Square wp) {
        return ((static_cast<size_t>(stm) * 64 + (wk - 1)) * 64 + (bk - 1)) * 64 + (wp - 1);
    }
    static int Dist(Square a, Square b) {
        return std::max(std::abs(FileOf(a) - FileOf(b)), std::abs(RankOf(a) - RankOf(b)));
    }
    static bool PawnAttacks(Square p, Square t) {
        return RankOf(t) == RankOf(p) + 1 && std::abs(FileOf(t) - FileOf(p)) == 1;
    }
    static std::vector<Square> KingSteps(Square k) {
        std::vector<Square> out;
        for (int df = -1; df <= 1; ++df) {
            for (int dr = -1; dr <= 1; ++dr) {
                if (!df && !dr) continue;
                const int f = FileOf(k) + df, r = RankOf(k) + dr;
                if (f >= 1 && f <= 8 && r >= 1 && r <= 8) out.push_back(SquareAt(f, r));
            }
        }
        return out;
    }
    // White to move: a win when some move reaches a won position.
    bool WhiteWins(Square wk, Square bk, Square wp) const {
        for (Square t : KingSteps(wk)) {
            if (t == wp || Dist(t, bk) < 2) continue;
            if (result_[Index(kBlack, t, bk, wp)] == kWin) return true;
        }
        const Square one = wp + 8;
        if (one != wk && one != bk) {
            if (RankOf(one) == 8) {
                // The queen survives unless the Black king takes it unprotected.
                if (!(Dist(bk, one) == 1 && Dist(wk, one) > 1)) return true;
            } else if (result_[Index(kBlack, wk, bk, one)] == kWin) {
                return true;
            }
            const Square two = wp + 16;
            if (RankOf(wp) == 2 && two != wk && two != bk &&
                result_[Index(kBlack, wk, bk, two)] == kWin) {
                return true;
            }
        }
        return false;
    }
    // Black to move: a White win when every legal move loses (and one exists, or mate).
    int BlackOutcome(Square wk, Square bk, Square wp) const {
        bool any = false, unknown = false;
        for (Square t : KingSteps(bk)) {
            if (Dist(t, wk) < 2 || PawnAttacks(wp, t)) continue;
            if (t == wp) return kDraw;  // undefended pawn taken
            any = true;
            const uint8_t r = result_[Index(kWhite, wk, t, wp)];
            if (r == kDraw) return kDraw;
            if (r == kUnknown) unknown = true;
        }
        if (!any) return PawnAttacks(wp, bk) ? kWin : kDraw;
        return unknown ? kUnknown : kWin;
    }
    void Solve() {
        for (bool changed = true; changed;) {
            changed = false;
            for (Square wk = 1; wk <= 64; ++wk) {
                for (Square bk = 1; bk <= 64; ++bk) {
                    for (Square wp = 9; wp <= 56; ++wp) {
                        for (int stm = 0; stm < 2; ++stm) {
                            if (!Legal(stm, wk, bk, wp)) continue;
                            uint8_t& r = result_[Index(stm, wk, bk, wp)];
                            if (r != kUnknown) continue;
                            if (stm == kWhite) {
                                if (WhiteWins(wk, bk, wp)) r = kWin, changed = true;
                            } else {
                                const int o = BlackOutcome(wk, bk, wp);
                                if (o != kUnknown) r = static_cast<uint8_t>(o), changed = true;
                            }
                        }
                    }
                }
            }
        }
        // What never became a win is a draw (White-to-move positions included).
    }
};

TEST(KpkTest, RulesAgreeWithTheExactSolution) {
    const KpkOracle oracle;
    long total = 0, wrongWins = 0, missedWins = 0;
    for (int stm = 0; stm < 2; ++stm) {
        for (Square wk = 1; wk <= 64; ++wk) {
            for (Square bk = 1; bk <= 64; ++bk) {
                for (Square wp = 9; wp <= 56; ++wp) {
                    if (!KpkOracle::Legal(stm, wk, bk, wp)) continue;
                    ++total;
                    const bool rules = KpkValue(stm, kWhite, wk, bk, wp) != 0;
                    const bool exact = oracle.Win(stm, wk, bk, wp) != 0;
                    if (rules && !exact) ++wrongWins;
                    if (!rules && exact) ++missedWins;
                }
            }
        }
    }
    // The rules are conservative: a declared win is always a win, and hardly
    // any win is missed.
    EXPECT_GT(total, 300000);
    EXPECT_EQ(wrongWins, 0);
    EXPECT_LT(missedWins * 1000, total) << missedWins << " wins declared draws";
}

}  // namespace
