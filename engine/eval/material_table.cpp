/*
 * Turns the two sides' material signatures into a score and a scale from White's view, and keeps
 * the results in a direct-mapped table. AddMaterialTable probes with the ply's signatures; on a
 * mismatch the entry is computed and replaces the slot. Flags in the entry then select terms from
 * the pawn entry, which depend on where pawns stand and so cannot be cached by material. The
 * computation also reads root values from gEval, so entries go stale when those change and the
 * table must be cleared.
 */
#include "eval/material_table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "board/keys.h"
#include "eval/eval_setup.h"
#include "eval/table_lookup.h"

namespace eval {

namespace {

// One entry per slot with no chaining: two pairs with the same index evict each other.
MaterialEntry table[kMaterialEntries];

// One side's material, unpacked. Bishops are also kept by square colour, which the
// opposite-bishops test needs.
struct Counts {
    int pawns, knights, lightBishops, darkBishops, bishops, rooks, queens;
    int pieces() const { return knights + bishops + rooks + queens; }
    int minors() const { return knights + bishops; }
    int material() const {
        return 100 * pawns + 325 * (knights + bishops) + 541 * rooks + 1055 * queens;
    }
    // Weights minor 1, rook 3, queen 6: a full starting set gives 4 + 6 + 6 = 16.
    int phase() const { return knights + bishops + 3 * rooks + 6 * queens; }
};

// Pawns take bits 0-3, knights 4-5, the light and dark bishop one bit each, rooks 8-9, queens
// 10-11. The starting set is 0x6E8. A second bishop on the same colour has no bit of its own.
Counts FromSignature(uint32_t s) {
    Counts c{};
    c.pawns = static_cast<int>(s & 15);
    c.knights = static_cast<int>((s >> 4) & 3);
    c.lightBishops = static_cast<int>((s >> 6) & 1);
    c.darkBishops = static_cast<int>((s >> 7) & 1);
    c.bishops = c.lightBishops + c.darkBishops;
    c.rooks = static_cast<int>((s >> 8) & 3);
    c.queens = static_cast<int>((s >> 10) & 3);
    return c;
}

// The values are zero or negative, so subtracting L(bp) helps White: a Black side without pawns
// gives White 40.
int32_t L(int pawns) {
    return Clamped(kPawnless, pawns);
}

// x must be below 64; the + 1 skips the unused first entry of a row.
uint32_t R(int row, uint32_t x) {
    return Z1[row * kBoardBytes + static_cast<int>(x) + 1];
}

// The phase sum stands for what accompanies the single bishop: 1 nothing, 2 a knight, 4 a rook, 7
// two rooks or a queen, 10 rook and queen. Other sums give -1, no scaling.
int OppositeBishopsColumn(int whitePhase, bool whiteQueen) {
    switch (whitePhase) {
        case 1:
            return 0;
        case 2:
            return 1;
        case 4:
            return 2;
        case 7:
            return whiteQueen ? 4 : 3;
        case 10:
            return 5;
        default:
            return -1;
    }
}

}  // namespace

// Each signature is split into two six-bit halves. Every half has its own row, since with a shared
// row equal halves of the two sides would cancel in the xor. The mask needs a power-of-two table
// size.
uint32_t MaterialIndex(uint32_t ws, uint32_t bs) {
    return (R(2, (ws >> 6) & 63) ^ R(5, (bs >> 6) & 63) ^ R(1, ws & 63) ^ R(3, bs & 63)) &
           (kMaterialEntries - 1);
}

MaterialEntry ComputeMaterialEntry(uint32_t ws, uint32_t bs) {
    const EvaluationSetup& g = gEval;
    const Counts w = FromSignature(ws), b = FromSignature(bs);
    const int wp = w.pawns, bp = b.pawns;
    const int phW = w.phase(), phB = b.phase();
    int32_t score = 0;
    int scale = 0;
    uint8_t flags = 0;

    // 1., 2. Trading down when ahead.
    const int32_t d = std::clamp(w.material() - b.material(), -325, 325);
    int32_t t = 0;
    if (d != 0) {
        // The side ahead gains a tenth of its lead once the other side has no queen, and loses a
        // tenth while it has one: d = 325 gives 32 or -32.
        const bool behindHasQueen = d > 0 ? b.queens > 0 : w.queens > 0;
        t = behindHasQueen ? d / -10 : d / 10;
    }
    // The factor grows as pieces leave the board: a lead of 100 gives 3 at phases 16 + 16 and 19
    // at 4 + 4.
    score = t + ((37 - phW - phB) * d) / 150;
    // With pawns alone a lead counts most: d = 100 gives 10 + 24 + 50 = 84.
    if (phW + phB == 0) score += d / 2;

    // 3. Opposite-coloured bishops.
    bool skipBishopPair = false;
    // With one bishop each, a White phase of 2 means bishop and knight; the equal phases and rooks
    // required next give Black the same.
    if ((w.knights == 0 && b.knights == 0) || phW == 2) {
        if (w.bishops == 1 && b.bishops == 1 && phW == phB && w.rooks == b.rooks &&
            w.lightBishops != b.lightBishops) {
            if (phW == 1 && wp <= 1 && bp <= 1) {
                scale = 5;
                skipBishopPair = true;
            } else if (std::abs(wp - bp) <= 4) {
                const int column = OppositeBishopsColumn(phW, w.queens > 0);
                // Bishop and rook each with one pawn more on one side: row 1, column 2, so 72
                // percent.
                if (column >= 0) scale = kOppositeBishopsScale[std::abs(wp - bp)][column];
            }
        }
    }

    // 4. Bishop pair.
    if (!skipBishopPair) {
        // Both sides must have fewer pawns than at the root; a negative White root count turns the
        // test off.
        const bool fewerPawns = g.rootPawnCounts[kWhite] >= 0 && wp < g.rootPawnCounts[kWhite] &&
                                bp < g.rootPawnCounts[kBlack];
        if (w.bishops >= 2) score += g.bishopPairValue + (fewerPawns ? 5 : 0);
        if (b.bishops >= 2) score -= g.bishopPairValue + (fewerPawns ? 5 : 0);
    }

    // 5. Pieces.
    const int mw = w.minors(), mb = b.minors();
    if (w.pieces() == 0) {
        // Taken back below when Black has no pieces either.
        score -= 50;
        if (b.pieces() == 0) {
            score += 50;
        } else {
            score -= L(bp);
        }
    } else if (b.pieces() == 0) {
        score += 50 + L(wp);
    } else if (w.rooks == b.rooks) {
        if (mw > mb) {
            score += 45;
            if (mw > mb + 2) score += 50;
            // One extra minor without pawns is hard to win with, so the bonus is more than undone.
            // Two knights against a knight: 45 - 100 - 40 = -95, and the scale is halved. Two
            // bishops against a knight lose 30 instead of 100 and keep full scale.
            if (wp == 0 && mw - mb == 1) {
                if (w.rooks > 0 || w.queens > 0) {
                    score -= 50;
                } else if (w.knights == 0 && b.bishops == 0) {
                    score -= 30;
                } else {
                    score -= 100;
                    scale = 50;
                }
            }
            score += L(wp);
        } else if (mb > mw) {
            // Mirror of the branch above with the signs turned; a change to one needs the same
            // change in the other.
            score -= 45;
            if (mb > mw + 2) score -= 50;
            if (bp == 0 && mb - mw == 1) {
                if (b.rooks > 0 || b.queens > 0) {
                    score += 50;
                } else if (b.knights == 0 && w.bishops == 0) {
                    score += 30;
                } else {
                    score += 100;
                    scale = 50;
                }
            }
            score -= L(bp);
        } else {
            flags = kMaterialEqualPieces;
            // Each side is judged separately, so equal sets cancel and a difference in minor or
            // major pieces remains.
            if (mw == 1) {
                if (w.bishops == 1 && w.rooks > 0 && w.queens == 0) score += 3;
                if (w.knights == 1 && w.queens > 0 && w.rooks == 0) score += 5;
                if (b.bishops == 1 && b.rooks > 0 && b.queens == 0) score -= 3;
                if (b.knights == 1 && b.queens > 0 && b.rooks == 0) score -= 5;
            }
        }
    } else if (mw != mb) {
        // Equal totals of rooks and minors, so one side has a rook where the other has a minor.
        // With three or more pawns the rook side gets 30, with none 30 - 40 = -10.
        if (mw + w.rooks == mb + b.rooks) {
            if (w.rooks > b.rooks) {
                flags = kMaterialExtraRookWhite;
                score += L(wp) + 30;
            } else {
                flags = kMaterialExtraRookBlack;
                score -= L(bp) + 30;
            }
        } else if (mw > mb + 1) {
            // At least two extra minors against the rooks; a bishop pair among them is worth 7
            // more.
            score += L(wp) + (w.bishops < 2 ? 65 : 72);
        } else if (mb > mw + 1) {
            score -= L(bp) + (b.bishops < 2 ? 65 : 72);
        } else if (w.queens == 1 && w.rooks == 0 && mw == 0 && b.rooks == 1 && mb == 1) {
            // Rook and minor are preferred to the lone queen.
            score -= 30;
        } else if (b.queens == 1 && b.rooks == 0 && mb == 0 && w.rooks == 1 && mw == 1) {
            score += 30;
        }
    } else if (mw == 0 && mb == 0) {
        // Two rooks are preferred to a queen when neither side has minors.
        if (w.rooks == 2 && w.queens == 0 && b.queens == 1 && b.rooks == 0) score += 40;
        if (b.rooks == 2 && b.queens == 0 && w.queens == 1 && w.rooks == 0) score -= 40;
    }

    // 6.
    if (w.pieces() < 2) score -= 10;
    // Two sides with fewer than two pieces each cancel out.
    if (b.pieces() < 2) score += 10;

    MaterialEntry entry{};
    entry.check = (ws << 16) | (bs & 0xFFFF);
    entry.score = static_cast<int16_t>(score);
    entry.scale = static_cast<uint8_t>(scale);
    entry.flags = flags;
    return entry;
}

// The reference points into the table, so a later probe of the same slot or a clear changes what
// it shows.
const MaterialEntry& ProbeMaterialTable(uint32_t ws, uint32_t bs) {
    MaterialEntry& slot = table[MaterialIndex(ws, bs)];
    const uint32_t check = (ws << 16) | (bs & 0xFFFF);
    // An all-zero slot would match two bare kings without being computed.
    if (slot.check != check || check == 0) slot = ComputeMaterialEntry(ws, bs);
    return slot;
}

// Zeroing is enough to invalidate every slot, since the probe recomputes whenever the wanted check
// is 0.
void ClearMaterialTable() {
    std::memset(table, 0, sizeof table);
}

}  // namespace eval

#include "eval/knowledge_hooks.h"

namespace eval {

void AddMaterialTable(const NodeInfo& node, EvalTerms& terms) {
    const PlyRecord& ply = *node.ply;
    const MaterialEntry& m = ProbeMaterialTable(ply.signature[kWhite], ply.signature[kBlack]);
    terms.misc += m.score;
    // A zero scale means none, so a scale already set in the terms is kept.
    if (m.scale != 0) terms.scale = m.scale;
    const PawnHashEntry& pe = *node.pawns;
    if (m.flags & kMaterialEqualPieces) terms.misc += pe.minorPawnBonus;
    // The table values are negative, so subtracting them favours White: three isolated Black pawns
    // add 4.
    if (m.flags & kMaterialExtraRookWhite)
        terms.misc -= Clamped(kIsolatedAgainstRook, pe.blackIsolated);
    if (m.flags & kMaterialExtraRookBlack)
        terms.misc += Clamped(kIsolatedAgainstRook, pe.whiteIsolated);
}

}  // namespace eval
