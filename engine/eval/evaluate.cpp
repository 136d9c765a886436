/*
 * Scores a position for the side to move as a cheap sum (material, piece-square score, draw
 * offset) plus a positional part, doing only as much work as the search window needs. Evaluate
 * returns the cheap sum alone when the largest positional swing seen so far cannot bring it back
 * into the window. Otherwise EvaluateMain tries the evaluation hash, adds up the knowledge terms
 * in White's view, tests the window again before the costly mobility and centre counts, then turns
 * the sum to the mover's view, scales and stores it. The swing ranges live in the global gMargins,
 * which evaluations widen and ResetLazyMargins measures afresh from a root. Weights and phase come
 * from gEval, so PrepareEvaluation has to run first.
 */
#include "eval/evaluate.h"

#include <algorithm>
#include <array>

#include "board/bit_count.h"
#include "board/keys.h"
#include "board/tables.h"
#include "eval/breakdown.h"
#include "eval/eval_setup.h"
#include "eval/knowledge_hooks.h"
#include "eval/pawn_structure.h"
#include "eval/pst_base_tables.h"
#include "interface/engine_params.h"
#include "search/hash_tables.h"

namespace eval {

// The ranges start inverted, maximum at -15000 and minimum at 15000, so the first recorded value
// replaces both ends.
LazyMargins gMargins = {{-15000, -15000}, {15000, 15000}, -15000, 15000};

namespace {

// These two bits take the place of the low two bits of the position lock in a cached stamp, which
// is why EvaluateMain masks the lock with ~3.
constexpr uint32_t kPartialBit = 1;
constexpr uint32_t kThreatBit = 2;

// Keeps the two sides mirrored: positionalMin[1 - side] equals -positionalMax[side]. A value of
// 120 for White that sets a new maximum also sets Black's minimum to -120. The two tests are
// independent rather than if/else because the first value after a reset has to set both ends.
void WidenPositional(int side, int32_t value) {
    LazyMargins& m = gMargins;
    if (value > m.positionalMax[side]) {
        m.positionalMax[side] = value;
        m.positionalMin[1 - side] = -value;
    }
    if (value < m.positionalMin[side]) {
        m.positionalMin[side] = value;
        m.positionalMax[1 - side] = -value;
    }
}

int32_t Count(const SearchContext& ctx, int side, Square s) {
    return static_cast<int32_t>(ctx.attackTable[side][s].attackers);
}

constexpr Square Sq(char file, int rank) {
    return SquareAt(file - 'a' + 1, rank);
}

// Returns attack counts on the centre in White's view, with each side's weights mirrored by rank.
// White counts 1 on d3/e3, 2 on d4/e4 and d6/e6, and 3 on d5/e5; the c and f files count 1 for
// both sides. The total is doubled, so one more White attacker of e5 adds 6, while one more Black
// attacker there takes off 4.
int32_t CentreControl(const SearchContext& ctx) {
    auto W = [&](Square s) { return Count(ctx, kWhite, s); };
    auto B = [&](Square s) { return Count(ctx, kBlack, s); };
    int32_t sum = W(Sq('d', 3)) + W(Sq('e', 3)) - B(Sq('d', 6)) - B(Sq('e', 6));
    for (Square s : {Sq('c', 3), Sq('c', 4), Sq('c', 5), Sq('c', 6), Sq('f', 3), Sq('f', 4),
                     Sq('f', 5), Sq('f', 6)}) {
        sum += W(s) - B(s);
    }
    sum += 3 * (W(Sq('d', 5)) + W(Sq('e', 5)) - B(Sq('d', 4)) - B(Sq('e', 4)));
    sum += 2 * (W(Sq('d', 4)) + W(Sq('e', 4)) + W(Sq('d', 6)) + W(Sq('e', 6)) - B(Sq('d', 3)) -
                B(Sq('e', 3)) - B(Sq('d', 5)) - B(Sq('e', 5)));
    return 2 * sum;
}

// What a knight gains over an ordinary target by controlling a square: its
// weight less the 1 the square scores otherwise, by square number.
constexpr std::array<int32_t, kBoardBytes> MakeKnightControlGain() {
    std::array<int32_t, kBoardBytes> gain{};
    for (Square s = 1; s <= 64; ++s) gain[s] = BaseTableAt(kKnightTargetWeight, s) - 1;
    return gain;
}
constexpr std::array<int32_t, kBoardBytes> kKnightControlGain = MakeKnightControlGain();

// The number of squares a knight on each square reaches, from the board's
// step sets (constant-initialised, so ready before this table is filled).
const std::array<int8_t, kBoardBytes> kKnightTargetCount = [] {
    std::array<int8_t, kBoardBytes> count{};
    for (Square s = 1; s <= 64; ++s)
        count[s] = static_cast<int8_t>(BitCount(boardTables.stepSets[kStepKnight][s]));
    return count;
}();

// Knight mobility for one side, from that side's point of view. Each target
// square scores -3 when an enemy pawn covers it, else its weight when the
// knight's side controls it better than the enemy and no own piece stands
// there, else 1; a knight without a weighted target is trapped.
int32_t KnightMobility(const SearchContext& ctx, int side, uint64_t enemyPawnAttacks) {
    const AttackEntry* own = ctx.attackTable[side];
    const AttackEntry* opp = ctx.attackTable[1 - side];
    // The piece sets of Black start kBlackBit entries after White's, so one offset serves both
    // colours.
    const uint64_t* bits = ctx.pieceBits + kBlackBit * side;
    const uint64_t ownPieces =
        bits[kKing] | bits[kPawn] | bits[kKnight] | bits[kBishop] | bits[kRook] | bits[kQueen];
    int32_t sum = 0;
    // The knights in square order: the sum does not depend on it.
    for (uint64_t set = bits[kKnight]; set != 0; set &= set - 1) {
        const Square s = __builtin_ctzll(set) + 1;
        const uint64_t targets = boardTables.stepSets[kStepKnight][s];
        const uint64_t covered = targets & enemyPawnAttacks;
        // Every target first counts 1, then each pawn-covered one loses 4 to reach -3. With eight
        // targets, two of them covered, the running sum is 8 - 8 = 0, the same as 6 * 1 + 2 * -3.
        // The loop below adds only the excess over 1 for squares the side controls.
        sum += kKnightTargetCount[s];
        if (covered != 0) sum -= 4 * BitCount(covered);
        // Only the squares that may be weighted read the attack counts.
        bool trapped = true;
        for (uint64_t open = targets & ~enemyPawnAttacks & ~ownPieces; open != 0;
             open &= open - 1) {
            const Square to = __builtin_ctzll(open) + 1;
            if (own[to].attackers > opp[to].attackers) {
                sum += kKnightControlGain[to];
                trapped = false;
            }
        }
        // The penalty comes from gEval and is negative by default, so it is added. A knight whose
        // free targets are all contested or lost gets it even though it can still move.
        if (trapped) sum += gEval.trappedKnightPenalty;
    }
    return sum;
}

// Indexed by the square count, which CountBishopSquares caps at 15. Values must stay within a
// signed byte, because BishopMobility packs them into eight bits of a cache entry.
constexpr int32_t kBishopMobility[16] = {-13, -8, -3, 2,  4,  6,  8,  10,
                                         11,  11, 12, 12, 13, 13, 14, 14};

// The squares a bishop on s reaches along its diagonals when only pawns block
// it: up to an own pawn (not included) or an enemy pawn (included), counting
// those no enemy pawn covers.
int32_t CountBishopSquares(const SearchContext& ctx, uint64_t enemyPawnAttacks, Square s,
                           int side) {
    const uint64_t enemyPawns = ctx.pieceBits[PieceOf(1 - side, kPawn)];
    const uint64_t pawns = ctx.pieceBits[PieceOf(side, kPawn)] | enemyPawns;
    uint64_t reached = 0;
    // Up-left and up-right raise the square number: the nearest pawn is the
    // lowest bit.
    for (int d : {0, 2}) {
        const uint64_t ray = boardTables.rays[d][s];
        // x & (~x + 1) isolates the lowest set bit. With no pawn on the ray, nearest is 0 and
        // nearest - 1 becomes all ones, so the next line takes the whole ray without a special
        // case.
        const uint64_t nearest = ray & pawns & (~(ray & pawns) + 1);
        reached |= (ray & (nearest - 1)) | (nearest & enemyPawns);
    }
    // Down-right and down-left lower it: the nearest pawn is the highest bit.
    for (int d : {4, 6}) {
        const uint64_t ray = boardTables.rays[d][s];
        const uint64_t blockers = ray & pawns;
        // Unlike the upward rays, the empty case needs its own branch: __builtin_clzll is
        // undefined for 0.
        if (blockers == 0) {
            reached |= ray;
            continue;
        }
        const uint64_t nearest = uint64_t{1} << (63 - __builtin_clzll(blockers));
        // 2 * nearest - 1 covers the pawn's bit and everything below it, so its complement leaves
        // the squares between pawn and bishop. For a pawn on bit 3 the mask is ~15, which keeps
        // bits 4 and up; the pawn's own bit returns only if it is an enemy.
        reached |= (ray & ~(2 * nearest - 1)) | (nearest & enemyPawns);
    }
    return std::min<int32_t>(BitCount(reached & ~enemyPawnAttacks), 15);
}

}  // namespace

// The count depends only on the pawns, the bishop's square and its colour, since other pieces do
// not block it. That lets the result be cached under the pawn keys combined with this bishop's
// Zobrist words, and reused while other pieces move. Making any other piece matter in
// CountBishopSquares would make these entries stale. Without a cache the value is computed each
// time.
int32_t BishopMobility(SearchContext& ctx, const PlyRecord& ply, uint64_t enemyPawnAttacks,
                       Square s, int side) {
    const int code = PieceOf(side, kBishop);
    const uint32_t indexKey = ply.pawnKey ^ Z1[code * kBoardBytes + s];
    const uint32_t checkWord = ply.pawnLock ^ Z2[code * kBoardBytes + s];
    uint64_t* cache = ctx.firstEvalCache;
    if (cache == nullptr) {
        return kBishopMobility[CountBishopSquares(ctx, enemyPawnAttacks, s, side)];
    }
    // The mask works as a modulo only while kEvalCacheEntries is a power of two.
    uint64_t& slot = cache[indexKey & (kEvalCacheEntries - 1)];
    const uint32_t first = static_cast<uint32_t>(slot);
    const uint32_t second = static_cast<uint32_t>(slot >> 32);
    // The low byte of the first word holds the value, so only its upper 24 bits are compared,
    // together with the full second word. The low key bits have already helped to pick the slot.
    if ((first & ~0xFFu) == (indexKey & ~0xFFu) && second == checkWord) {
        // The cast through int8_t restores the sign: -13 is stored as 0xF3 and comes back as -13.
        return static_cast<int8_t>(first & 0xFF);
    }
    const int32_t value = kBishopMobility[CountBishopSquares(ctx, enemyPawnAttacks, s, side)];
    const uint32_t stored = (indexKey & ~0xFFu) | (static_cast<uint32_t>(value) & 0xFFu);
    slot = (static_cast<uint64_t>(checkWord) << 32) | stored;
    return value;
}

// Material is taken as own minus enemy and pstScore is added unchanged, so pstScore has to be in
// the mover's view already.
int32_t FastEvaluation(const PlyRecord& ply) {
    const int side = ply.side;
    return ply.material[side] - ply.material[1 - side] - gEval.drawOffset[side] + ply.pstScore;
}

int32_t Evaluate(SearchContext& ctx, PlyRecord& ply, int32_t alpha, int32_t beta,
                 int32_t updateMargins) {
    const int32_t fast = FastEvaluation(ply);
    const int side = ply.side;
    // First lazy test, with 40 points of slack. With fast 100, positionalMax 150 and alpha 300,
    // even 100 + 150 + 40 = 290 stays below alpha, so the positional part is skipped. Nothing is
    // cached on this path.
    if (fast + gMargins.positionalMax[side] + 40 < alpha) return fast;
    if (fast + gMargins.positionalMin[side] - 40 > beta) return fast;
    bool drawFlag = false;
    int32_t r = EvaluateMain(ctx, ply, fast, alpha, beta, drawFlag, false, updateMargins);
    const int32_t knowledge = engineParams.weightKnowledge;
    // The percentage applies to the positional part only; material and square scores keep full
    // weight. A recognized draw returns exactly 0 whatever the fast score is.
    if (knowledge != 100) r = r * knowledge / 100;
    return drawFlag ? 0 : fast + r;
}

// Returns only the positional part in the mover's view; the caller adds fast. With noCache or a
// full window the hash is not read, but a finished result is still written. A negative
// updateMargins leaves the positional ranges alone, though the mobility range is still widened.
int32_t EvaluateMain(SearchContext& ctx, PlyRecord& ply, int32_t fast, int32_t alpha, int32_t beta,
                     bool& drawFlag, bool noCache, int32_t updateMargins) {
    const EvaluationSetup& e = gEval;
    const EngineParams& p = engineParams;
    const int side = ply.side;
    const int32_t s = side == kWhite ? 1 : -1;
    drawFlag = false;

    // 1. The cache of complete results.
    const bool cacheAllowed = !noCache && !(alpha == -kFullWindow && beta == kFullWindow);
    // The settings tag makes entries stored under other evaluation options miss, so the table need
    // not be cleared for them.
    const uint16_t key16 = static_cast<uint16_t>(e.evalKey.key & 0xFFFF);
    const uint32_t positionStamp = ply.lock & ~3u;
    EvalHashEntry* slot = EvalTableEntries() > 0 ? &EvalHashSlot(side, ply.key) : nullptr;
    uint32_t storedStamp = 0;
    bool keyMatches = false;
    if (slot != nullptr) {
        const uint32_t payload =
            (static_cast<uint32_t>(slot->key16) << 16) | static_cast<uint16_t>(slot->value16);
        // The lock was stored XORed with the payload. Undoing that with the payload just read
        // yields the right stamp only if both belong to the same write, so a mixed entry fails the
        // comparison.
        storedStamp = slot->lock ^ payload;
        keyMatches = slot->key16 == key16;
    }
    // Only the threat bit is ignored here, so an entry with the partial bit set does not match and
    // falls to step 4.
    if (cacheAllowed && keyMatches && (storedStamp & ~kThreatBit) == positionStamp) {
        if (storedStamp & kThreatBit) ply.threatFlag = 1;
        return slot->value16;
    }

    // 2. Pawn structure.
    const PawnHashEntry& pawns = ProbePawnHash(ctx, ply);

    // 3. This node's phase: PawnsOnly is re-tested here without touching the
    // root's flags, which the next search compares with its own.
    uint32_t nodePhase = e.phaseFlags;
    if (ply.phase[kWhite] + ply.phase[kBlack] == 0) {
        nodePhase |= kPawnsOnly;
    } else {
        nodePhase &= ~static_cast<uint32_t>(kPawnsOnly);
    }
    const bool endgameReached = e.endgameAfterCaptures[ply.captureMask] != 0;
    const bool rootEndgamePhase = e.rootIsEndgamePhase();
    NodeInfo node{&ctx,
                  &ply,
                  &pawns,
                  nodePhase,
                  rootEndgamePhase || endgameReached,
                  (e.phaseFlags & kEndgame) != 0 || endgameReached};

    EvalTerms terms;
    int32_t stage2 = 0;  // White's view
    bool skipToLazy = false;

    // 4. A partial entry gives the stage-2 sum.
    if (cacheAllowed && keyMatches &&
        (storedStamp & ~kThreatBit) == (positionStamp | kPartialBit)) {
        // Entries are kept in the mover's view while stage2 is in White's, hence the sign change
        // for Black. The window test in step 12 runs again, so a partial entry can still be
        // completed with mobility and overwritten.
        stage2 = side == kWhite ? slot->value16 : -slot->value16;
        if (storedStamp & kThreatBit) ply.threatFlag = 1;
        skipToLazy = true;
    }

    if (!skipToLazy) {
        const uint8_t* b = ctx.board;
        // 5. Blocked central pawns in the opening; recognizers in endgames.
        if (!rootEndgamePhase) {
            if (e.phaseFlags & kOpening) {
                // Any piece on e3, of either colour, counts as blocking the pawn on e2. The sums
                // are in White's view, so White's blocked pawns subtract and Black's add.
                if (b[Sq('e', 2)] == kWhitePawn && b[Sq('e', 3)] != kEmpty) terms.misc -= 30;
                if (b[Sq('d', 2)] == kWhitePawn && b[Sq('d', 3)] != kEmpty) terms.misc -= 30;
                if (b[Sq('e', 7)] == kBlackPawn && b[Sq('e', 6)] != kEmpty) terms.misc += 30;
                if (b[Sq('d', 7)] == kBlackPawn && b[Sq('d', 6)] != kEmpty) terms.misc += 30;
            }
        } else {
            // Chosen by the phase of the root, not by captures made since. A result that is not
            // final falls through to the ordinary terms.
            const RecognizerResult rec = RunEndgameRecognizers(node, terms);
            if (rec.final) {
                drawFlag = rec.draw;
                if (detail::explaining != nullptr) {
                    detail::explaining->recognized = true;
                    detail::explaining->draw = rec.draw;
                    detail::explaining->positional = rec.draw ? 0 : rec.score;
                }
                const int32_t result = side == kWhite ? rec.score : -rec.score;
                // For a draw the caller returns 0, which equals fast plus a positional part of
                // -fast, so that is the swing to record. This return leaves the hash entry
                // untouched.
                if (updateMargins >= 0) WidenPositional(side, drawFlag ? -fast : result);
                return result;
            }
        }
        // 6.-10. Knowledge terms.
        AddPieceTerms(node, kWhite, terms);
        AddPieceTerms(node, kBlack, terms);
        AddPostLoopTerms(node, terms);
        AddMaterialTable(node, terms);
        AddBishopColourAndPatternTerms(node, terms);
        terms.king = KingSafety(node, kWhite) - KingSafety(node, kBlack);
        // Copied before AddKingTerms and the percentage below can alter terms.king, so the
        // breakdown can show king safety by itself.
        const int32_t kingSafety = terms.king;
        AddKingTerms(node, terms);

        // 11. Percentage options.
        if (p.weightKingSafety != 100) terms.king = terms.king * p.weightKingSafety / 100;
        const int32_t pawnPct = node.endgame ? p.weightPawnStructureEndgame : p.weightPawnStructure;
        if (pawnPct != 100) terms.pawns = terms.pawns * pawnPct / 100;
        // The 10 points are a bonus for having the move: +10 in White's view when White moves and
        // -10 when Black does, so the mover gains 10 either way.
        stage2 = terms.knights + terms.bishops + terms.rooks + terms.queens + terms.king +
                 terms.misc + terms.pawns + (side == kWhite ? 10 : -10);
        if (detail::explaining != nullptr) {
            detail::explaining->terms = terms;
            detail::explaining->kingSafety = kingSafety;
            detail::explaining->tempo = side == kWhite ? 10 : -10;
        }
    }

    // 12. Second lazy test.
    const LazyMargins& m = gMargins;
    bool partial = false;
    const int32_t base = fast + s * stage2;
    // The mobility range is in White's view, so Black's best case is -mobilityMin and its worst
    // -mobilityMax. With a range of -40 to 60, Black to move can gain at most 40. If even that
    // plus 20 stays below alpha, mobility is skipped and the result is marked partial.
    if (base + (side == kWhite ? m.mobilityMax : -m.mobilityMin) + 20 < alpha ||
        base + (side == kWhite ? m.mobilityMin : -m.mobilityMax) - 20 > beta) {
        partial = true;
    }

    int32_t result = stage2;
    if (!partial) {
        // 13. Mobility and centre.
        int32_t centre = node.endgame ? 0 : CentreControl(ctx);
        if (p.weightCenterControl != 100) centre = centre * p.weightCenterControl / 100;
        // Each side's knights are measured against the pawn attacks of the other side.
        int32_t mobility = KnightMobility(ctx, kWhite, pawns.blackAttacks) -
                           KnightMobility(ctx, kBlack, pawns.whiteAttacks);
        for (int bs = 0; bs < 2; ++bs) {
            const TypeList* list = ctx.typeList[PieceOf(bs, kBishop)];
            if (list == nullptr) continue;
            const uint64_t enemyAttacks = bs == kWhite ? pawns.blackAttacks : pawns.whiteAttacks;
            for (uint32_t i = 0; i < list->count; ++i) {
                const Square sq = *list->pieces[i];
                // Captured bishops can remain in the list with kCapturedSquare in place of a
                // square, so they must be skipped before the number indexes any table.
                if (sq == kCapturedSquare || sq < 1 || sq > 64) continue;
                const int32_t n = BishopMobility(ctx, ply, enemyAttacks, sq, bs);
                mobility += bs == kWhite ? n : -n;
            }
        }
        terms.queens += mobility;
        const int32_t part = mobility + centre;
        if (detail::explaining != nullptr) {
            detail::explaining->mobility = mobility;
            detail::explaining->centre = centre;
        }
        // The inner test matters for the first value after a reset: it exceeds the inverted
        // maximum and must set the minimum too, which the else branch would miss.
        if (part > gMargins.mobilityMax) {
            gMargins.mobilityMax = part;
            if (part < gMargins.mobilityMin) gMargins.mobilityMin = part;
        } else if (part < gMargins.mobilityMin) {
            gMargins.mobilityMin = part;
        }
        result = stage2 + part;
    }

    // 14. Side to move's view.
    if (side == kBlack) result = -result;

    // 15. Scaling.
    int32_t scale = terms.scale;
    // Nine earlier plies must exist, since the loop reads back as far as P - 9. It looks at
    // distances 1, 3, 5, 7 and 9, where the opponent was to move. If all five were in check and
    // the mover is still behind, the score is pulled towards a draw with scale 80, replacing any
    // scale set by the terms.
    if (ply.ply >= 9 && result + fast < 0) {
        const PlyRecord* P = &ply;
        bool checking = true;
        for (int back = 1; back <= 9 && checking; back += 2) {
            checking = ((P - back)->flags & kInCheck) != 0;
        }
        if (checking) scale = 80;
    }
    // A scale of 0 means no scaling was requested. Otherwise pawns on one wing lower it by 20 but
    // not below 5: 80 becomes 60, and 15 becomes 5.
    if (pawns.oneWing) scale = scale == 0 ? 80 : scale - std::min(scale - 5, 20);
    // Adjusts the positional part so that fast plus result equals the whole score times scale /
    // 100. With fast 200, result 40 and scale 80 it gives (-4000 + 3200) / 100 = -8, and 200 - 8 =
    // 192 is 80% of 240.
    if (scale != 0) result = (fast * (scale - 100) + result * scale) / 100;
    if (detail::explaining != nullptr) {
        detail::explaining->scale = scale;
        detail::explaining->positional = side == kWhite ? result : -result;
    }

    // 16. Margins and cache.
    if (!drawFlag) {
        // A partial result lacks mobility and centre, so it must not shape the range that the
        // first lazy test relies on.
        if (!partial && updateMargins >= 0) WidenPositional(side, result);
        if (slot != nullptr) {
            const uint32_t stamp =
                positionStamp | (partial ? kPartialBit : 0) | (ply.threatFlag ? kThreatBit : 0);
            slot->value16 = static_cast<int16_t>(result);
            slot->key16 = key16;
            // Built from the stored 16-bit value rather than from result, so that a reader
            // recomputes the same payload.
            const uint32_t payload =
                (static_cast<uint32_t>(key16) << 16) | static_cast<uint16_t>(slot->value16);
            slot->lock = payload ^ stamp;
        }
    } else if (updateMargins >= 0) {
        WidenPositional(side, -fast);
    }
    return result;
}

// Rebuilds the ranges from one evaluation of the root, then pads them by 100 and 30 points. Call
// it after the settings are prepared and before evaluations that rely on the lazy tests.
void ResetLazyMargins(SearchContext& ctx, PlyRecord& root) {
    LazyMargins& m = gMargins;
    m.positionalMax[0] = m.positionalMax[1] = -15000;
    m.positionalMin[0] = m.positionalMin[1] = 15000;
    m.mobilityMax = -15000;
    m.mobilityMin = 15000;
    // The full window keeps EvaluateMain from answering out of the hash, which would leave the
    // ranges unmeasured, and updateMargins 0 lets the positional range be recorded.
    Evaluate(ctx, root, -kFullWindow, kFullWindow, 0);
    for (int side = 0; side < 2; ++side) {
        m.positionalMax[side] += 100;
        m.positionalMin[side] -= 100;
    }
    m.mobilityMax += 30;
    m.mobilityMin -= 30;
    // Makes the range include 0 while keeping both sides mirrored. A root value of 250 for White
    // gives 150 to 350 after padding, and the lower end is then moved to 0 along with Black's
    // maximum.
    if (m.positionalMin[kWhite] > 0) {
        m.positionalMin[kWhite] = 0;
        m.positionalMax[kBlack] = 0;
    }
    if (m.positionalMax[kWhite] < 0) {
        m.positionalMax[kWhite] = 0;
        m.positionalMin[kBlack] = 0;
    }
}

}  // namespace eval
