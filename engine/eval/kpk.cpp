/*
 * Decides king and pawn against king by rules, without a stored table. KpkValue turns the position
 * so that the pawn moves up the board on files a to d, then asks the function for the side to
 * move. With the defender to move, every king step is tried and the resulting position goes to the
 * attacker's rules, so the look-ahead is one ply deep. The attacker's rules form an ordered
 * cascade in which the first match settles the result, so moving a rule can change verdicts.
 */
#include "eval/kpk.h"

#include <algorithm>
#include <cstdlib>

namespace eval {

namespace {

// Counts king moves on an empty board, since a diagonal step covers a file and a rank at once:
// from a1 to c4 it is max(2, 3) = 3.
int Distance(int f1, int r1, int f2, int r2) {
    return std::max(std::abs(f1 - f2), std::abs(r1 - r2));
}

}  // namespace

// Returns 1 for a win and 0 for a draw; a position that no rule matches is a draw. Coordinates
// must already be normalised, because the rook-pawn tests look for file 1 alone.
int KpkAttackerToMove(int pf, int pr, int af, int ar, int df, int dr) {
    // A pawn on its second rank counts as one on the third, because the double step saves a move:
    // both need 5 moves to promote.
    const int prr = pr == 2 ? 3 : pr;
    const int fd = std::abs(af - pf);
    // Positive when the defender is on a higher file than the pawn; the sign matters where a rule
    // depends on which side each king stands.
    const int s = df - pf;
    const int as = std::abs(s);
    const bool rookPawn = pf == 1;
    auto dA = [&](int f, int r) { return Distance(af, ar, f, r); };
    auto dD = [&](int f, int r) { return Distance(df, dr, f, r); };

    // 1.
    if (rookPawn) {
        // The exception is an attacker shut in on a8 by a defender on c7 or c8.
        if (df == 3 && pr == 7) return (af == 1 && ar == 8 && dr >= 7) ? 0 : 1;
        if (df == 3 && pr == 6 && af <= 3 && ar == 6 && dr == 8) return 1;
        if (df == 1 && dr > pr) return 0;
        if (pr == 7 && df >= 4) return 1;
        if (df <= 3 && dr - prr > 1) return 0;
        if (af == 1 && df == 3 && ar == pr + 1 && dr == pr + 1) return 0;
    }
    // 2. The defending king is outside the square.
    if (dD(pf, 8) > 8 - prr) return 1;
    // 3.
    if (dD(pf, prr) - dA(pf, prr) < -1 && dr - pr != as) return 0;
    // 4.
    if (rookPawn && pr <= 3 && af <= 2 && ar == 8 && df == 4 && dr >= 7) return 1;
    // Defender in the corner a8 against a pawn on b6: after b7+ Kb8, guarding the pawn from b6
    // gives stalemate.
    if (pf == 2 && pr == 6 && df == 1 && dr == 8) {
        if ((af <= 3 && ar == 6) || (af == 4 && ar == 8)) return 0;
    }
    // 5.
    if (pr == 7) {
        // q is the defender's distance to the promotion square, k the attacker's distance to the
        // pawn.
        const int q = dD(pf, 8);
        const int k = dA(pf, 7);
        if (ar < 8 && k == 2 && q == 0) return 1;
        if (ar == 6 && af == pf && q == 0) return 1;
        if (ar >= 6 && k <= 2 && q != 0) return 1;
    }
    // 6.
    if (pr == 6) {
        if (dD(pf + 1, 6) > 1 && dD(pf + 1, 8) > dA(pf + 1, 6)) return 1;
        if (pf != 1) {
            if (dD(pf - 1, 8) > dA(pf - 1, 6)) return 1;
            if (dr == 8 && as == 1 && dA(df, dr - 2) == 1) return 1;
        } else if (af == 1 && ar == 8 && df == 2 && dr == 6) {
            return 0;
        }
    }
    // 7.
    if (pr >= 5 && fd == 2 && ar == pr && df == af && dr == pr + 2) return 1;
    // 8.
    if (pf != 1 && pr == 5) {
        if (fd <= 1 && ar == 6) return 1;
        if (dA(pf + 1, 6) == 1 && dD(pf + 1, 6) > 1) return 1;
        if (ar >= 4 && df == af && dr >= 7 && as == 3) return 1;
        if (dA(pf - 1, 6) == 1 && dD(pf - 1, 6) > 1) return 1;
    }
    // 9.
    if (pr == 2 && dr == 3 && as > 1 && dA(df, 5) <= 1) return 1;
    // 10.
    if (ar == pr + 2 && dr == pr && as == 1 && fd >= 2 && (af - pf) * s > 0) return 0;
    // 11.
    if (pf == 1 && af == 1 && ar == dr && df >= 4) return 1;
    // 12.
    {
        // (x, y) is a square beside the pawn's file that the attacker heads for. Pawn d2, king d5
        // against king h6: x = 5, y = 5 - 0 + 1 = 6; the attacker needs one step to e6, the
        // defender three, so it is a win.
        const int x = af >= pf ? pf + 1 : pf - 1;
        const int y = (fd == 0 && ar > dr) ? ar - 1 : ar - fd + 1;
        if (ar - fd - pr > 0 && ar - dr >= -1 && dD(pf, prr) - dA(x, y) - y + prr >= -1 &&
            dD(x, y) > dA(x, y)) {
            return 1;
        }
    }
    // 13.
    if (rookPawn && df >= 4) {
        // The defender runs diagonally towards the c-file and gains a rank per step: from e4, z =
        // 5 + 4 - 3 = 6, which is c6 in two steps.
        int z = std::min(df + dr - 3, 8);
        if (ar > dr + 1) z = dr;
        if (z > prr) {
            const int a = dA(3, z);
            const int b = dD(3, z);
            // The defender gets there at least two moves sooner than the attacker.
            if (b - a < -1) return 0;
            if (b <= a && as - fd < 1) return 0;
        }
    }
    // 14.
    {
        const int g = dA(pf + 1, pr + 1);
        const int h = dD(pf + 1, pr + 1);
        const int e = dD(pf + 1, pr + 3);
        // The attacker reaches the square diagonally ahead of the pawn first, and the defender
        // cannot take up the opposition two ranks above it in time. The last test leaves out a
        // king on the diagonal through the pawn and that square.
        if (h > g && e > g && pr - ar != pf - af) return 1;
        // The attacker steps in and has the opposition, with the defender to move.
        if (e == 0 && g == 1) return 1;
    }
    // 15.
    if (pf != 1) {
        // Mirror of rule 14 on the lower file, which a rook pawn does not have.
        const int g = dA(pf - 1, pr + 1);
        const int h = dD(pf - 1, pr + 1);
        const int e = dD(pf - 1, pr + 3);
        if (h > g && e > g && pr - ar != af - pf) return 1;
        if (e == 0 && g == 1) return 1;
    }
    // 16.
    if (dD(pf + 1, pr + 2) > dA(pf + 1, pr + 2)) return 1;
    if (pf > 1 && dD(pf - 1, pr + 2) > dA(pf - 1, pr + 2)) return 1;
    // 17.
    if (dr == pr) {
        if (fd <= 2 && ar == pr - 1 && as != 2) return 1;
        if (dA(df - 1, dr + 2) <= 1 && s > 1) return 1;
        if (dA(df + 1, dr + 2) <= 1 && s < -1) return 1;
    }
    // 18.
    if (!rookPawn) {
        if (dr == pr && as > 1 && dA(pf, pr - 1) <= 1) return 1;
        // One step puts the attacker two ranks below the defender on the same file, in direct
        // opposition.
        if (dr - pr >= 3 && dA(df, dr - 2) == 1) return 1;
        if (ar - pr >= 2 && ar < dr && as - fd >= 0) return 1;
        if (fd <= 2 && ar - pr >= 3 && df != pf && ar - dr <= 1) return 1;
        if (as - fd >= -1 &&
            ((pr == 2 && dr == 8) || (prr == 3 && ar >= pr && dr - pr >= 5 && as >= 3))) {
            return 1;
        }
    }
    // 19., 20.
    if (dr == pr && s == -2 && dA(pf + 2, pr - 1) <= 1) return 1;
    if (pf >= 3 && dr == pr && s == 2 && dA(pf - 2, pr - 1) <= 1) return 1;
    // 21.
    return 0;
}

// The attacker wins only if every legal king step still loses, so the first drawing step ends the
// loop.
int KpkDefenderToMove(int pf, int pr, int af, int ar, int df, int dr) {
    static constexpr int kSteps[8][2] = {{0, 1},  {1, 1},   {1, 0},  {1, -1},
                                         {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
    bool anyLegal = false;
    for (const auto& step : kSteps) {
        const int f = df + step[0];
        const int r = dr + step[1];
        if (f < 1 || f > 8 || r < 1 || r > 8) continue;
        // Must come before the capture test: a pawn next to its own king is protected and cannot
        // be taken.
        if (Distance(f, r, af, ar) < 2) continue;
        if (f == pf && r == pr) return 0;                    // the pawn falls
        if (r == pr + 1 && std::abs(f - pf) == 1) continue;  // attacked by the pawn
        anyLegal = true;
        if (KpkAttackerToMove(pf, pr, af, ar, f, r) == 0) return 0;
    }
    return anyLegal ? 1 : 0;  // no legal step: stalemate
}

int32_t KpkValue(int sideToMove, int pawnSide, Square attackingKing, Square defendingKing,
                 Square pawn) {
    int pf = FileOf(pawn), pr = RankOf(pawn);
    int af = FileOf(attackingKing), ar = RankOf(attackingKing);
    int df = FileOf(defendingKing), dr = RankOf(defendingKing);
    // Mirrors the ranks so that a Black pawn also moves up: rank 7 becomes 2.
    if (pawnSide == kBlack) {
        pr = 9 - pr;
        ar = 9 - ar;
        dr = 9 - dr;
    }
    // Mirrors the files of all three pieces together, which keeps their distances: a pawn on g
    // becomes one on b.
    if (pf >= 5) {
        pf = 9 - pf;
        af = 9 - af;
        df = 9 - df;
    }
    const int win = sideToMove == pawnSide ? KpkAttackerToMove(pf, pr, af, ar, df, dr)
                                           : KpkDefenderToMove(pf, pr, af, ar, df, dr);
    return win ? kKpkWin : 0;
}

}  // namespace eval
