/*
 * Recognizes endings whose outcome or winning chances the ordinary evaluation terms would
 * misjudge. RunEndgameRecognizers gathers both sides' pieces and tries each side as the stronger
 * one. It then either returns a final score or adjusts terms.pawns and terms.scale and lets the
 * evaluation go on. The helpers think in the stronger side's relative ranks, while the values they
 * hand back are signed for White. The material tests compare exact sums built from pawn 100, minor
 * 325, rook 541 and queen 1055, so a change to those values needs new constants here.
 */
#include "eval/endgames.h"

#include <algorithm>
#include <cstdlib>

#include "eval/eval_setup.h"
#include "eval/kpk.h"

namespace eval {

// The number of king moves on an empty board: 2 files and 5 ranks apart is 5.
int KingDistance(Square a, Square b) {
    return std::max(std::abs(FileOf(a) - FileOf(b)), std::abs(RankOf(a) - RankOf(b)));
}

namespace {

// The pieces of one side at this node, by kind.
struct SideMaterial {
    // A single-square field means something only when its count is above zero; otherwise it stays
    // 0, which is no square.
    Square king = 0;
    Square pawns[8] = {};
    int pawnCount = 0;
    int knights = 0, bishops = 0, rooks = 0, queens = 0;
    Square knight = 0, bishop = 0, rook = 0, queen = 0;  // the last of each seen
    int lightBishops = 0, darkBishops = 0;
    int pieces() const { return knights + bishops + rooks + queens; }
};

SideMaterial Collect(const SearchContext& ctx, int side) {
    SideMaterial m;
    const uint8_t* list = ctx.pieceList[side];
    // The king is always first in the list, and a 0 ends it. Captured pieces keep a place with an
    // off-board value, so they are skipped and do not end the loop.
    m.king = list[0];
    for (const uint8_t* p = list + 1; *p != 0; ++p) {
        const Square s = *p;
        if (s < 1 || s > 64) continue;  // captured
        switch (KindOf(ctx.board[s])) {
            case kPawn:
                // The count goes on past the array's eight places, which is why the loops over
                // `pawns` stop at min(pawnCount, 8).
                if (m.pawnCount < 8) m.pawns[m.pawnCount] = s;
                ++m.pawnCount;
                break;
            case kKnight:
                ++m.knights;
                m.knight = s;
                break;
            case kBishop:
                ++m.bishops;
                m.bishop = s;
                (IsDarkSquare(s) ? m.darkBishops : m.lightBishops) += 1;
                break;
            case kRook:
                ++m.rooks;
                m.rook = s;
                break;
            case kQueen:
                ++m.queens;
                m.queen = s;
                break;
            default:
                break;
        }
    }
    return m;
}

// Everything below is written for `strong` as the side with the extra
// material and mirrored through relative ranks; values are from strong's view.
int Rel(int side, Square s) {
    // Rank 2 is 2 for White and 7 for Black. AbsSq is the way back from a relative rank to a
    // square.
    return side == kWhite ? RankOf(s) : 9 - RankOf(s);
}
Square AbsSq(int side, int file, int relRank) {
    return SquareAt(file, side == kWhite ? relRank : 9 - relRank);
}

// Lowest (relative) rank of the side's pawns on a file; 9 when none.
int RearmostPawn(const SideMaterial& m, int side, int file) {
    int best = 9;
    for (int i = 0; i < std::min(m.pawnCount, 8); ++i) {
        if (FileOf(m.pawns[i]) == file) best = std::min(best, Rel(side, m.pawns[i]));
    }
    return best;
}
// Whether the side has a pawn on the file farther up (its own relative ranks) than rank.
bool PawnAboveOnFile(const SideMaterial& m, int side, int file, int viewSide, int viewRank) {
    // Ranks are counted from viewSide's end, whichever side owns the pawns, so a defender's pawn
    // can be compared with an attacker's rank.
    for (int i = 0; i < std::min(m.pawnCount, 8); ++i) {
        if (FileOf(m.pawns[i]) == file && Rel(viewSide, m.pawns[i]) > viewRank) return true;
    }
    (void)side;
    return false;
}

// With Continue, a helper may still have changed the scale or the pawn sum it was given.
enum class Outcome { Continue, Result, Draw };
struct Verdict {
    Outcome outcome = Outcome::Continue;
    int32_t score = 0;  // White's view, for Result
};

// Queen against a single pawn (strong has the queen). Returns Draw or adds to the pawn sum.
Outcome QueenAgainstPawn(const SideMaterial& s, const SideMaterial& w, int strong, int toMove,
                         int32_t& pawnSum) {
    const int sign = strong == kWhite ? 1 : -1;
    const int weak = 1 - strong;
    const Square p = w.pawns[0];
    // The pawn's promotion square; all king distances below are measured to it.
    const Square q = AbsSq(weak, FileOf(p), 8);
    // The limit is the distance from which the stronger king is too far away to help. It is one
    // step larger when the defending king stands on the promotion square and the queen's side is
    // to move.
    int base = (w.king == q && toMove == strong) ? 6 : 5;
    if (s.queen == q) pawnSum += sign * 60;
    const int pf = FileOf(p);
    // Only rook and bishop pawns, one step from promotion, offer the defender the known stalemate
    // defence.
    const bool fileAllows = pf == 1 || pf == 3 || pf == 6 || pf == 8;
    if (Rel(weak, p) == 7 && fileAllows) {
        const Square c2 = AbsSq(weak, 3, 7), f2 = AbsSq(weak, 6, 7);
        const Square a1 = AbsSq(weak, 1, 8), h1 = AbsSq(weak, 8, 8);
        const bool kingNear =
            KingDistance(w.king, q) <= 1 || (p == c2 && w.king == a1) || (p == f2 && w.king == h1);
        if (kingNear) {
            const int skf = FileOf(s.king);
            // On the short side of a bishop pawn the limit drops by one, so a king 4 steps away is
            // already too far where 5 would otherwise be needed.
            if ((p == f2 && skf >= 7) || (p == c2 && skf <= 2)) --base;
            if (KingDistance(s.king, q) >= base) return Outcome::Draw;
        }
    }
    // When it is no draw, bringing the king closer pays 24 a step: a distance of 3 gives 120.
    pawnSum += sign * (8 - KingDistance(s.king, q)) * 24;
    return Outcome::Continue;
}

// Minor and pawn against minor (strong has the pawn).
Outcome MinorPawnAgainstMinor(const SideMaterial& s, const SideMaterial& w, int strong,
                              int& scale) {
    const int kf = FileOf(w.king);
    const int lowest = RearmostPawn(s, strong, kf);
    // The helper applies only when the defending king stands on the pawn's file and in front of
    // it.
    if (lowest == 9 || Rel(strong, w.king) <= lowest) return Outcome::Continue;
    // The pawn's side has a knight here, so the ending is only scaled down, further against a
    // bishop than against a knight.
    if (s.bishops == 0) {
        scale = w.bishops > 0 ? 15 : 40;
        return Outcome::Continue;
    }
    // A bishop cannot attack a king on squares of the other colour, so the blockade holds.
    if (IsDarkSquare(s.bishop) != IsDarkSquare(w.king)) return Outcome::Draw;
    return Outcome::Continue;
}

// Rook and pawn against rook (strong has the pawn).
Outcome RookPawnAgainstRook(const SideMaterial& s, const SideMaterial& w, int strong, int& scale) {
    const int kf = FileOf(w.king);
    const int lowest = RearmostPawn(s, strong, kf);
    if (lowest == 9 || Rel(strong, w.king) <= lowest) return Outcome::Continue;
    // The defending rook's rank is counted from the attacker's end, so 6 is the attacker's sixth
    // rank.
    const int rookRank = Rel(strong, w.rook);
    if (lowest >= 6 || rookRank == 6 ||
        ((kf <= 2 || kf >= 7) && RankOf(w.king) == RankOf(w.rook))) {
        return Outcome::Draw;
    }
    scale = 30;
    return Outcome::Continue;
}

// Lone bishop with pawns on one rook file whose promotion square it does not
// control, the defending king in the corner.
Outcome WrongRookPawn(const SideMaterial& s, const SideMaterial& w, int strong, int& scale) {
    if (s.bishops != 1 || s.pawnCount == 0) return Outcome::Continue;
    const bool dark = s.darkBishops == 1;
    // Light bishop: h-pawns (h8 dark for White); dark bishop: a-pawns. Black's
    // promotion corners have the other colour, so the files swap.
    const int file = (dark == (strong == kWhite)) ? 1 : 8;
    const int neighbour = file == 1 ? 2 : 7;
    for (int i = 0; i < std::min(s.pawnCount, 8); ++i) {
        // One pawn on another file is enough to give winning chances, so the rule no longer
        // applies.
        if (FileOf(s.pawns[i]) != file) return Outcome::Continue;
    }
    const int lowest = RearmostPawn(s, strong, file);
    // A defender's pawn ahead on the next file could be captured, which would take a rook pawn off
    // its file.
    if (PawnAboveOnFile(w, 1 - strong, neighbour, strong, lowest)) return Outcome::Continue;
    const Square corner = AbsSq(strong, file, 8);
    if (KingDistance(w.king, corner) > 1) return Outcome::Continue;
    bool offFile = false;
    for (int i = 0; i < std::min(w.pawnCount, 8); ++i) {
        if (FileOf(w.pawns[i]) != file) offFile = true;
    }
    // With more than three pawns, at least one of them elsewhere, the defender can run into
    // trouble of his own making, so the score is reduced and not set to a draw.
    if (w.pawnCount > 3 && offFile) {
        scale = 40;
        return Outcome::Continue;
    }
    return Outcome::Draw;
}

// No pawns, `lone` has only its king, `strong` its pieces.
Verdict LoneKing(const SideMaterial& s, const SideMaterial& lone, int strong, int32_t strongPhase) {
    Verdict v;
    const int sign = strong == kWhite ? 1 : -1;
    if (strongPhase < 2) return {Outcome::Draw, 0};
    // One or two knights cannot force mate and are a draw. Three or more end the evaluation with a
    // score of 0 that is not marked as a draw.
    if (s.knights == s.pieces()) {
        if (s.knights <= 2) return {Outcome::Draw, 0};
        return {Outcome::Result, 0};
    }
    if (s.bishops == s.pieces()) {
        // Bishops on one colour cannot mate. With both colours present the ordinary evaluation
        // goes on.
        if (s.lightBishops == 0 || s.darkBishops == 0) return {Outcome::Draw, 0};
        return v;
    }
    if (s.bishops == 1 && s.knights == 1 && s.pieces() == 2) {
        // The score improves for the stronger side as its pieces close in on the lone king.
        // Distances of 2 and 3 for the pieces and 1 for the king give 3 * 5 + 8 = 23, so White as
        // the stronger side gets -23.
        const int32_t value =
            3 * (KingDistance(lone.king, s.knight) + KingDistance(lone.king, s.bishop)) +
            8 * KingDistance(lone.king, s.king);
        return {Outcome::Result, -sign * value};
    }
    return v;
}

}  // namespace

RecognizerResult RunEndgameRecognizers(const NodeInfo& node, EvalTerms& terms) {
    const SearchContext& ctx = *node.ctx;
    const PlyRecord& ply = *node.ply;
    const int32_t mW = ply.material[kWhite], mB = ply.material[kBlack];
    const int32_t phW = ply.phase[kWhite], phB = ply.phase[kBlack];
    const SideMaterial white = Collect(ctx, kWhite);
    const SideMaterial black = Collect(ctx, kBlack);
    const SideMaterial* side[2] = {&white, &black};
    const int toMove = ply.side;
    int scale = terms.scale;
    Verdict verdict;

    auto finish = [&](const Verdict& v) {
        RecognizerResult r;
        r.final = true;
        r.draw = v.outcome == Outcome::Draw;
        r.score = r.draw ? 0 : v.score;
        return r;
    };

    if (white.pawnCount + black.pawnCount > 0) {
        // A material sum of 100 with a pawn on the board can only be king and pawn against king.
        // KpkValue answers from the pawn side's view, with 0 for a draw.
        if (mW + mB == 100) {
            const int pawnSide = white.pawnCount ? kWhite : kBlack;
            const SideMaterial& p = *side[pawnSide];
            const SideMaterial& d = *side[1 - pawnSide];
            const int32_t v = KpkValue(toMove, pawnSide, p.king, d.king, p.pawns[0]);
            if (v == 0) return finish({Outcome::Draw, 0});
            return finish({Outcome::Result, pawnSide == kWhite ? v : -v});
        }
        for (int s = 0; s < 2; ++s) {
            const SideMaterial& strong = *side[s];
            const SideMaterial& weak = *side[1 - s];
            const int sign = s == kWhite ? 1 : -1;
            const int32_t mS = s == kWhite ? mW : mB;
            const int32_t mWeak = s == kWhite ? mB : mW;
            const uint32_t weakSignature = ply.signature[1 - s];
            // A lone minor cannot win. Added to the material difference of 325 - mWeak, this
            // always leaves -100 for its side: with two enemy pawns, 125 - 225.
            if (mS == 325 && weak.pieces() == 0 && weak.pawnCount <= 3) {
                terms.pawns += sign * (mWeak - 425);
            } else if (mS == 1055 && strong.queens == 1 && weakSignature == 1) {
                if (QueenAgainstPawn(strong, weak, s, toMove, terms.pawns) == Outcome::Draw) {
                    return finish({Outcome::Draw, 0});
                }
            } else if (mS == 425 && mWeak == 325 && strong.pawnCount == 1) {
                if (MinorPawnAgainstMinor(strong, weak, s, scale) == Outcome::Draw) {
                    return finish({Outcome::Draw, 0});
                }
            } else if (mS == 641 && mWeak == 541 && strong.rooks == 1 && weak.rooks == 1) {
                if (RookPawnAgainstRook(strong, weak, s, scale) == Outcome::Draw) {
                    return finish({Outcome::Draw, 0});
                }
            } else if (mS == 866 && strong.rooks == 1 && strong.pawnCount == 0 &&
                       weak.pieces() == 1 && weak.rooks == 1) {
                terms.pawns -= sign * 250;
                scale = 50;
            }
        }
        if (phW + phB == 1) {
            for (int s = 0; s < 2; ++s) {
                if (WrongRookPawn(*side[s], *side[1 - s], s, scale) == Outcome::Draw) {
                    return finish({Outcome::Draw, 0});
                }
            }
        }
    } else {
        if (white.pieces() == 0) {
            verdict = LoneKing(black, white, kBlack, phB);
        } else if (black.pieces() == 0) {
            verdict = LoneKing(white, black, kWhite, phW);
        } else if (mW == mB) {
            verdict = {Outcome::Draw, 0};
        } else if (gEval.drawishness == 1 && std::abs(mW - mB) <= 325) {
            scale = 20;
        }
        if (verdict.outcome != Outcome::Continue) return finish(verdict);
    }

    // 3. Knights cannot win alone; one pawn with a minor each is drawish.
    for (int s = 0; s < 2; ++s) {
        const SideMaterial& m = *side[s];
        const int32_t own = s == kWhite ? mW : mB, other = s == kWhite ? mB : mW;
        if (m.pawnCount == 0 && m.pieces() > 0 && m.knights == m.pieces() && own > other) {
            scale = 2;
        }
    }
    // The stronger reduction to 2 percent is kept when both rules apply.
    if (scale != 2 && white.pawnCount + black.pawnCount == 1 && phW == 2 && phB == 2) scale = 40;
    // The scale is worked out in a local, so the final results above leave terms.scale as it was.
    terms.scale = scale;
    return {};
}

}  // namespace eval
