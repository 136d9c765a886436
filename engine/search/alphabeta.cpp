#include "search/alphabeta.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "board/attacks.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/tables.h"
#include "board/values.h"
#include "eval/eval_setup.h"
#include "eval/evaluate.h"
#include "eval/pawn_structure.h"
#include "eval/prepare_root.h"
#include "interface/engine_params.h"
#include "interface/search_report.h"
#include "search/hash_tables.h"
#include "search/limits.h"
#include "search/search_clock.h"
#include "search/search_entry.h"
#include "search/time_check.h"

IterationSettings gIteration;
SearchClockState gClock;

namespace {

constexpr int kLastPly = 99;
constexpr int32_t kNoScore = -32000;  // below every score: any searched move beats it

bool InCheck(const PlyRecord* P) {
    return (P->flags & kInCheck) != 0;
}
// Missing plies before the root count as not in check.
bool InCheckPliesBack(const PlyRecord* P, int back) {
    return P->ply >= back && InCheck(P - back);
}

int32_t Optimistic(const PlyRecord* P, int32_t fast) {
    return fast + eval::gMargins.positionalMax[P->side];
}
int32_t Pessimistic(const PlyRecord* P, int32_t fast) {
    return fast + eval::gMargins.positionalMin[P->side];
}

int32_t MaterialDifference(const PlyRecord* P) {
    return P->material[kWhite] - P->material[kBlack];
}

bool IsQuiet(Move m) {
    return MoveCaptured(m) == 0 && MovePromotion(m) == 0;
}

bool Stopped() {
    return stopRequested.load(std::memory_order_relaxed);
}

// Clock check: returns true when the search must end now.
bool ClockCheck(SearchContext& ctx) {
    const int64_t elapsed = SearchClockMs() - gClock.startMs;
    if (elapsed >= 2000) {
        gClock.nextCheck = ctx.nodes + gClock.longInterval;
        if ((++gClock.checks & 3) == 0 && MainTableExists()) SendNodes(ctx.nodes);
    } else {
        gClock.nextCheck = ctx.nodes + gClock.shortInterval;
    }
    if (Stopped()) return true;
    if (searchState.load(std::memory_order_relaxed) == SearchState::Searching &&
        OutOfTime(elapsed, TimeCheckPoint::InsideTree)) {
        stopRequested.store(true);
        return true;
    }
    if (engineParams.saveEnergy && elapsed >= 2000) {
        const int64_t sleepMs = std::min<int64_t>(elapsed / 25, 500);
        std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
        const uint64_t earlier = gClock.longInterval * static_cast<uint64_t>(sleepMs) / 1000;
        gClock.nextCheck = gClock.nextCheck > earlier ? gClock.nextCheck - earlier : ctx.nodes;
        if (Stopped()) return true;
    }
    return false;
}

int32_t RepetitionScore(const PlyRecord* P) {
    const int32_t v = P->ply >> gIteration.drawShift;
    if (InCheck(P)) return -v;
    if (InCheckPliesBack(P, 1)) return v;
    return 0;
}

bool FiftyMoveLimit(const SearchContext& ctx, const PlyRecord* P) {
    return ctx.keyStackTop - P->repetitionBase + 1 >= 100;
}

// The highest value of an enemy piece the side attacks; 2110 when it attacks
// a square next to the enemy king.
int32_t ThreatGain(const SearchContext& ctx, int side) {
    const int enemy = 1 - side;
    const Square king = KingSquare(ctx, enemy);
    for (const uint8_t* t = boardTables.steps[kStepKing][king]; *t; ++t) {
        if (ctx.attackTable[side][*t].attackers) return 2110;
    }
    int32_t best = 0;
    for (const uint8_t* p = ctx.pieceList[enemy] + 1; *p; ++p) {
        const Square s = *p;
        if (s == kCapturedSquare) continue;
        if (ctx.attackTable[side][s].attackers) best = std::max(best, kMaterialValue[ctx.board[s]]);
    }
    return best;
}

bool HangingPiece(const SearchContext& ctx, const PlyRecord* P) {
    if (P->ply < 1) return false;
    const Move last = (P - 1)->currentMove;
    if (last == kNoMove || IsNullMove(last)) return false;
    const int side = P->side;
    const Square to = MoveTo(last);
    if (!ctx.attackTable[side][to].attackers || ctx.attackTable[1 - side][to].attackers)
        return false;
    const int32_t moverValue =
        kMaterialValue[MovePromotion(last) ? MovePromotion(last) : MovePiece(last)];
    if (MoveCaptured(last) && kMaterialValue[MoveCaptured(last)] + 216 >= moverValue) return false;
    if (InCheck(P) && ctx.attackTable[1 - side][KingSquare(ctx, side)].attackers >= 2) return false;
    return true;
}

int Extension(SearchContext& ctx, PlyRecord* P, int32_t d, int32_t alpha, int32_t fast) {
    const int ply = P->ply;
    if (ply + d >= gIteration.selectiveDepthLimit) return 0;
    const bool hanging = P->hangingMark != 0;
    const int32_t materialShift = MaterialDifference(P) - gIteration.rootMaterialDifference;
    if (InCheck(P)) {
        if (ply <= gIteration.checkExtensionPlyLimit) {
            if (!hanging) return (InCheckPliesBack(P, 2) || std::abs(materialShift) < 542) ? 1 : 0;
            return ply < 5 ? 1 : 0;
        }
        return InCheckPliesBack(P, 2) ? 1 : 0;
    }
    if (hanging || std::abs(materialShift) > 541) return 0;
    if (ply >= 2) {
        const Move last = (P - 1)->currentMove, before = (P - 2)->currentMove;
        if ((MoveCaptured(last) || MovePromotion(last)) && materialShift == 0 &&
            MoveCaptured(before) && MoveTo(before) == MoveTo(last) &&
            kMaterialValue[MoveCaptured(before)] == kMaterialValue[MoveCaptured(last)]) {
            return 1;
        }
    }
    if (ply >= 1) {
        const Move last = (P - 1)->currentMove;
        const int captured = MoveCaptured(last);
        if (captured && KindOf(captured) != kPawn && P->phase[0] + P->phase[1] == 0 &&
            gIteration.pawnEndingExtension) {
            return 1;
        }
        if (fast < eval::gMargins.positionalMin[P->side] + alpha) return 0;
        if (KindOf(MovePiece(last)) == kPawn && !IsNullMove(last)) {
            const int mover = 1 - P->side;
            const Square to = MoveTo(last);
            const bool seventh = mover == kWhite ? RankOf(to) == 7 : RankOf(to) == 2;
            if (seventh) {
                const Square front = mover == kWhite ? to + 8 : to - 8;
                if (ctx.board[front] == kEmpty &&
                    ctx.attackTable[mover][to].attackers >=
                        ctx.attackTable[P->side][to].attackers &&
                    ctx.attackTable[mover][front].attackers >=
                        ctx.attackTable[P->side][front].attackers) {
                    return 1;
                }
            }
        }
    }
    return 0;
}

// Zugzwang guard of the null move in endgames.
bool KingHasSafeStep(const SearchContext& ctx, int side) {
    const Square king = KingSquare(ctx, side);
    for (const uint8_t* t = boardTables.steps[kStepKing][king]; *t; ++t) {
        const int code = ctx.board[*t];
        if (ctx.attackTable[1 - side][*t].attackers) continue;
        if (code == kEmpty || ColourOf(code) != side) return true;
    }
    return false;
}

bool PawnsCanPush(const SearchContext& ctx, int side) {
    int free = 0;
    for (const uint8_t* p = ctx.pieceList[side] + 1; *p; ++p) {
        const Square s = *p;
        if (s == kCapturedSquare || KindOf(ctx.board[s]) != kPawn) continue;
        const Square push = side == kWhite ? s + 8 : s - 8;
        if (push >= 1 && push <= 64 && ctx.board[push] == kEmpty &&
            !ctx.attackTable[1 - side][push].attackers) {
            ++free;
        }
    }
    return free >= 2;
}

// An enemy queen next to the own king, on an empty square the king barely
// defends, with a second attacker behind it: the null move misses such mates.
bool QueenThreatNearKing(const SearchContext& ctx, int side) {
    const int enemy = 1 - side;
    const Square king = KingSquare(ctx, side);
    for (const uint8_t* t = boardTables.steps[kStepKing][king]; *t; ++t) {
        const Square s = *t;
        if (ctx.board[s] != kEmpty) continue;
        const AttackEntry& e = ctx.attackTable[enemy][s];
        bool queen = false;
        for (uint32_t i = 0; i < e.attackers && i < kMaxAttackers; ++i) {
            if (KindOf(ctx.board[e.squares[i]]) == kQueen) queen = true;
        }
        if (queen && ctx.attackTable[side][s].attackers <= 1 && e.attackers >= 2) return true;
    }
    return false;
}

bool MoveChecksKing(const SearchContext& ctx, Move m, int side) {
    const int piece = MovePromotion(m) ? MovePromotion(m) : MovePiece(m);
    return PieceAttacksSquare(ctx.board, piece, MoveTo(m), KingSquare(ctx, 1 - side));
}

void UpdateKillers(SearchContext& ctx, int ply, Move m) {
    Move* k = ctx.killers[ply];
    if (k[0] == m) {
        ++k[2];
    } else if (k[1] == m) {
        ++k[3];
    } else if (k[2] < k[3]) {
        k[0] = m;
        k[2] = 1;
    } else {
        k[1] = m;
        k[3] = 1;
    }
}

uint8_t BoundFlags(int32_t score, int32_t alpha, int32_t beta) {
    if (score <= alpha) return kTTUpperBound;
    if (score >= beta) return kTTLowerBound;
    return 0;
}

// Makes P->currentMove, first asking the processor for the table slots the
// child will probe. The key is the one make computes for an ordinary move;
// for castling and en passant it is a little off, which costs only the
// prefetch.
PlyRecord* MakeChild(SearchContext& ctx, PlyRecord* P) {
    const Move m = P->currentMove;
    uint32_t key = P->key;
    if (!IsNullMove(m)) {
        const int piece = MovePiece(m), to = MoveTo(m);
        const int placed = MovePromotion(m) ? MovePromotion(m) : piece;
        key ^= Z1[piece * kBoardBytes + MoveFrom(m)] ^ Z1[placed * kBoardBytes + to];
        if (MoveCaptured(m)) key ^= Z1[MoveCaptured(m) * kBoardBytes + to];
    }
    PrefetchEntries(P->side ^ 1, key);
    return MakeMove(ctx, P);
}

// Counts null moves on the current path (thread 0 only).
int nullMovesOnPath = 0;

}  // namespace

void BumpHistory(uint32_t& counter, int32_t d) {
    // Move lists read the counters as signed scores, and scores above the
    // cap are reserved for the killer moves.
    constexpr uint64_t kCap = static_cast<uint64_t>(kHistoryCap);
    if (counter < (1u << 29) && d >= 0 && d < 32) {
        counter =
            static_cast<uint32_t>(std::min<uint64_t>(uint64_t{counter} + (uint64_t{1} << d), kCap));
    } else if (counter < kCap) {
        ++counter;
    }
}

bool Repetition(const SearchContext& ctx, const PlyRecord* P, uint32_t lock, int count) {
    const uint32_t* base = P->repetitionBase;
    int seen = 0;
    for (ptrdiff_t i = (ctx.keyStackTop - base) - 4; i >= 0; i -= 2) {
        if (base[i] == lock && ++seen >= count) return true;
    }
    return false;
}

void InitSearchClock(int64_t calibrationRounds, int64_t startMs) {
    // The calibration counts rounds of a handheld's worth of work; on a fast
    // machine twice that many nodes pass in far more than a millisecond, so the
    // intervals are capped to keep "stop" and the time limits prompt.
    const uint64_t rounds = static_cast<uint64_t>(std::max<int64_t>(calibrationRounds, 1));
    gClock.shortInterval = std::clamp<uint64_t>(2 * rounds, 100, 1000);
    gClock.longInterval = std::clamp<uint64_t>(10 * rounds, 500, 5000);
    gClock.nextCheck = std::min<uint64_t>(gClock.shortInterval, 1000);
    gClock.checks = 0;
    gClock.startMs = startMs;
    nullMovesOnPath = 0;
}

int32_t Quiescence(SearchContext& ctx, PlyRecord* node, int32_t alpha, int32_t beta,
                   int32_t qDepth) {
    ++ctx.nodes;
    node->bestMove = kNoMove;
    if (qDepth < 0 && Repetition(ctx, node, node->lock, 1)) return RepetitionScore(node);
    const int32_t alphaIn = alpha;
    const int side = node->side;
    const bool inCheck = InCheck(node);

    node->hashMove = kNoMove;
    node->secondMove = kNoMove;
    TTBucket* const bucket = MainBucket(side, node->key);
    TTEntry entry;
    if (ProbeDepthPreferred(bucket, node->lock, entry)) {
        const int32_t score = ScoreFromTable(entry.score, node->ply);
        if (entry.move && (inCheck || !IsQuiet(entry.move))) node->hashMove = entry.move;
        if (EntrySettingsCurrent(entry)) {
            const bool lower = entry.flags & kTTLowerBound, upper = entry.flags & kTTUpperBound;
            if ((lower && score >= beta) || (upper && score <= alpha) || (!lower && !upper)) {
                node->bestMove = entry.move;
                return score;
            }
            if (lower) alpha = std::max(alpha, score);
            if (upper) beta = std::min(beta, score);
        }
    }

    int32_t best;
    if (inCheck) {
        best = node->ply - kMateScore;
    } else {
        best = eval::Evaluate(ctx, *node, alpha, beta, qDepth);
        if (best + 1155 < alpha) return alpha;
    }
    if (node->ply >= kLastPly) return alpha;
    if (best >= beta) return best;
    alpha = std::max(alpha, best);

    const bool combinationChecks = (engineParams.combinations & 1) != 0;
    while (Move m = NextQuiescenceMove(ctx, node, qDepth, combinationChecks)) {
        if (!inCheck && !IsQuiet(m)) {
            const int32_t captured = kMaterialValue[MoveCaptured(m)];
            const int32_t gain = MovePromotion(m)
                                     ? captured + kMaterialValue[MovePromotion(m)] - 100 + best
                                     : captured + best + 100;
            if (gain < alpha && !MoveChecksKing(ctx, m, side)) {
                best = std::max(best, gain);
                continue;
            }
        }
        node->currentMove = m;
        PlyRecord* child = MakeChild(ctx, node);
        if (child == nullptr) continue;
        const int32_t v = -Quiescence(ctx, child, -beta, -alpha, qDepth - 1);
        UnmakeMove(ctx, node);
        if (Stopped()) return 0;
        if (v > best) {
            best = v;
            node->bestMove = m;
            if (v >= beta) break;
            alpha = std::max(alpha, v);
        }
    }
    if (node->bestMove != kNoMove) {
        StoreQuiescence(bucket, node->lock, node->bestMove, best, qDepth,
                        BoundFlags(best, alphaIn, beta), node->ply);
    }
    return best;
}

namespace {

// One node of the full-width search while its steps run. Step numbers are
// those of the comments in Search.
struct Node {
    SearchContext& ctx;
    PlyRecord* P;
    int32_t alpha, beta;
    int32_t depth;       // remaining depth, after extensions and reductions
    int mateExtensions;  // mate-threat extensions made on the path
    const int side, ply;
    const bool inCheck;
    int32_t fast = 0;               // the fast evaluation of the node
    bool extended = false;          // this node got an extension
    bool futile = false;            // moves that cannot reach alpha are skipped
    int32_t alphaIn = 0;            // alpha as the move loop received it (bounds of the store)
    bool nullMoveRuledOut = false;  // a table upper bound says the null move fails
    bool singularAllowed = false;
    int firstMoveExtension = 0;  // 1: only the first move is searched a ply deeper
    bool refutationTried = false;
    int32_t best = kNoScore;
    int legal = 0;
    TTBucket* bucket = nullptr;  // the node's table slots, found once for probe and stores

    Node(SearchContext& c, PlyRecord* p, int32_t a, int32_t b, int32_t d, int m)
        : ctx(c),
          P(p),
          alpha(a),
          beta(b),
          depth(d),
          mateExtensions(m),
          side(p->side),
          ply(p->ply),
          inCheck(InCheck(p)) {}

    int32_t Child(PlyRecord* child, int32_t a, int32_t b, int32_t d) {
        return -Search(ctx, child, a, b, d, 1, mateExtensions);
    }
};

// 2.-4. A draw by repetition, the fifty-move rule or bare material, and the
// end of the ply stack. In check at the fifty-move limit the node is searched
// for a mate and scores 0 otherwise (fiftyMoveDraw).
std::optional<int32_t> DrawOrStackEnd(const Node& n, bool& fiftyMoveDraw) {
    const PlyRecord* P = n.P;
    if (Repetition(n.ctx, P, P->lock, n.ply < 3 ? 2 : 1)) return RepetitionScore(P);
    if (FiftyMoveLimit(n.ctx, P)) {
        if (!n.inCheck) return 0;
        fiftyMoveDraw = true;
    }
    if (P->pawnKey == 0 && P->phase[0] + P->phase[1] < 2) return 0;
    if (n.ply >= kLastPly) return n.alpha;
    return std::nullopt;
}

// 6., 7. Extensions, then (without one) the reductions and the futility flag.
void ExtendOrReduce(Node& n) {
    PlyRecord* P = n.P;
    n.fast = eval::FastEvaluation(*P);
    const int extension = Extension(n.ctx, P, n.depth, n.alpha, n.fast);
    n.depth += extension;
    n.extended = extension > 0;
    if (n.inCheck || n.extended) return;
    const bool lateHanging = P->hangingMark && n.ply > gIteration.lateReductionPly;
    if (!gIteration.futilityPermitted) {
        if (lateHanging) --n.depth;
        return;
    }
    if (lateHanging) --n.depth;
    const int32_t optimistic = Optimistic(P, n.fast);
    if (optimistic >= n.alpha) return;
    const int32_t gain = ThreatGain(n.ctx, n.side);
    if (optimistic + gain < n.alpha) {
        if (gain >= 1055) {
            n.depth -= 2;
        } else {
            const PawnHashEntry* pawns = eval::FindPawnEntry(n.ctx, *P);
            const bool passerHope = pawns == nullptr || eval::HasAdvancedPassedPawn(*pawns, n.side);
            if (!(optimistic + 1055 >= n.alpha && passerHope)) n.depth -= 2;
        }
    }
    n.futile = n.depth <= engineParams.forwardPruning && optimistic + 325 < n.alpha;
}

// A mate threat against the side to move (from the table or the null move)
// extends the node by one ply, at most twice on a path.
void MateThreatExtension(Node& n) {
    n.P->flags |= kMateThreatBit;
    if (n.fast >= n.alpha - 75 && nullMovesOnPath == 0 && !n.extended && n.mateExtensions <= 1 &&
        n.ply < gIteration.depth) {
        ++n.mateExtensions;
        ++n.depth;
        n.extended = true;
    }
}

// 9. The table: moves to try first, marks, and a cutoff when the entry is
// deep enough and its bound decides. Returns the score of a cutoff.
std::optional<int32_t> ProbeTable(Node& n) {
    PlyRecord* P = n.P;
    P->hashMove = kNoMove;
    P->secondMove = kNoMove;
    n.singularAllowed = gIteration.combinationSearch;
    n.bucket = MainBucket(n.side, P->key);
    TTEntry entry;
    if (!ProbeMain(n.bucket, P->lock, entry)) return std::nullopt;
    P->hashMove = entry.move;
    P->secondMove = entry.secondMove;
    if (entry.flags & kTTMateThreat) MateThreatExtension(n);
    if (!EntrySettingsCurrent(entry)) return std::nullopt;
    const bool lower = entry.flags & kTTLowerBound, upper = entry.flags & kTTUpperBound;
    if (upper && entry.depth >= 1) P->flags |= kUpperBoundBit;
    if (lower && entry.depth >= 1) P->flags |= kLowerBoundBit;
    if (entry.flags & kTTCombination) {
        P->flags |= kCombinationBit;
        n.singularAllowed = false;
        if (gIteration.combinationSearch && n.ply < gIteration.depth && !n.extended) {
            ++n.depth;
            n.firstMoveExtension = 1;
        }
    }
    if (entry.depth >= n.depth) {
        bool trust = true;
        const Move hm = entry.move;
        if (hm && !eval::IsIrreversible(hm) && entry.score != 0) {
            // A table move that repeats a position may carry a score from
            // another path.
            P->currentMove = hm;
            if (MoveIsPlausible(hm, n.ctx.board, P->flags)) {
                if (PlyRecord* child = MakeMove(n.ctx, P)) {
                    trust = !Repetition(n.ctx, child, child->lock, 1);
                    UnmakeMove(n.ctx, P);
                }
            }
        }
        if (trust) {
            const int32_t score = ScoreFromTable(entry.score, n.ply);
            bool cut = false;
            if (lower) {
                n.alpha = std::max(n.alpha, score);
                cut = score >= n.beta;
            } else if (upper) {
                n.beta = std::min(n.beta, score);
                cut = score <= n.alpha;
            } else {
                cut = true;
            }
            if (cut) {
                P->bestMove = hm;
                return score;
            }
        }
    }
    if (upper && entry.depth >= n.depth - 3 && ScoreFromTable(entry.score, n.ply) < n.beta) {
        n.nullMoveRuledOut = true;
    }
    return std::nullopt;
}

// 10. The null move. Returns the score of a cutoff (0 when the search was
// stopped).
std::optional<int32_t> TryNullMove(Node& n) {
    SearchContext& ctx = n.ctx;
    PlyRecord* P = n.P;
    const bool endgame = gIteration.endgamePhase;
    if (n.nullMoveRuledOut || n.ply < gIteration.nullMoveMinPly || n.depth < 2 ||
        (P->flags & (kInCheck | kMateThreatBit | kUpperBoundBit)) != 0 ||
        Optimistic(P, n.fast) <= n.alpha || n.beta != n.alpha + 1 ||
        (endgame && !KingHasSafeStep(ctx, n.side)) ||
        (P->phase[n.side] <= 0 && !PawnsCanPush(ctx, n.side))) {
        return std::nullopt;
    }
    int R = 3;
    if (!n.extended && (n.depth - 3 >= gIteration.deepReductionThreshold ||
                        Pessimistic(P, n.fast) > n.beta + 325)) {
        R = 4;
    }
    const int32_t t = n.beta - std::min(n.ply - 1, 5);
    P->currentMove = kNullMove;
    PlyRecord* child = MakeChild(ctx, P);
    ++nullMovesOnPath;
    const int32_t v =
        -Search(ctx, child, -t, -t + 1, std::max(n.depth - R, 0), 0, n.mateExtensions);
    --nullMovesOnPath;
    UnmakeMove(ctx, P);
    if (Stopped()) return 0;
    if (v >= t) {
        if (n.depth - R > 0 || endgame || !QueenThreatNearKing(ctx, n.side)) {
            const int32_t score = std::max(v, n.beta);
            StoreMain(n.bucket, P->lock, 0, 0, score, n.depth, kTTLowerBound, n.ply);
            return score;
        }
        n.singularAllowed = false;
    } else if (v <= -kMateThreshold) {
        MateThreatExtension(n);
    }
    return std::nullopt;
}

// 11. Multi-cut: when two of the first ten moves beat beta at reduced depth,
// the node is cut. Returns beta on a cutoff (0 when the search was stopped).
std::optional<int32_t> TryMultiCut(Node& n) {
    SearchContext& ctx = n.ctx;
    PlyRecord* P = n.P;
    if (!gIteration.activeStyleSearch || n.depth < 2 || !(P->flags & kLowerBoundBit) ||
        (P->flags & (kInCheck | kMateThreatBit | kCombinationBit)) || InCheckPliesBack(P, 1) ||
        InCheckPliesBack(P, 2) || n.beta != n.alpha + 1 || n.extended ||
        QueenThreatNearKing(ctx, n.side)) {
        return std::nullopt;
    }
    const int32_t r = std::max(n.depth - 3, 0);
    int tried = 0, count = 0;
    Move firstAbove = kNoMove, completing = kNoMove;
    RestartPly(P);
    while (tried < 10) {
        const Move mv = NextMove(ctx, P);
        if (mv == kNoMove) break;
        P->currentMove = mv;
        PlyRecord* child = MakeChild(ctx, P);
        if (child == nullptr) continue;
        ++tried;
        const int32_t v = n.Child(child, -n.beta - 1, -n.beta, r);
        UnmakeMove(ctx, P);
        if (Stopped()) return 0;
        if (v <= -kMateThreshold) break;
        if (v > n.beta) {
            if (firstAbove == kNoMove) {
                firstAbove = mv;
                count += v >= kMateThreshold ? 2 : 1;
            } else {
                ++count;
            }
            if (count >= 2) {
                completing = mv;
                break;
            }
        }
    }
    if (count >= 2) {
        StoreMain(n.bucket, P->lock, firstAbove, completing, n.beta, n.depth, kTTLowerBound, n.ply);
        return n.beta;
    }
    if (firstAbove != kNoMove) P->hashMove = firstAbove;
    RestartPly(P);
    return std::nullopt;
}

// The futility flag lets a move go without a search when even its material
// gain cannot lift the optimistic score to alpha and it does not give check.
bool IsFutileMove(const Node& n, Move mv) {
    return n.futile && !MoveChecksKing(n.ctx, mv, n.side) &&
           kMaterialValue[MoveCaptured(mv)] +
                   (MovePromotion(mv) ? kMaterialValue[MovePromotion(mv)] - 100 : 0) +
                   Optimistic(n.P, n.fast) + 325 <=
               n.alpha;
}

// A searched move's score: the best so far is raised (with alpha); true when
// it reaches beta.
bool RaiseBest(Node& n, Move mv, int32_t v) {
    if (v <= n.best) return false;
    n.best = v;
    n.P->bestMove = mv;
    if (n.best > n.alpha) n.alpha = n.best;
    return n.best >= n.beta;
}

// The first move that beats beta in a null-window search at depth t, or none.
Move FindRefutation(Node& n, int32_t t) {
    SearchContext& ctx = n.ctx;
    PlyRecord* P = n.P;
    RestartPly(P);
    while (Move mv = NextMove(ctx, P)) {
        P->currentMove = mv;
        PlyRecord* child = MakeChild(ctx, P);
        if (child == nullptr) continue;
        const int32_t v = n.Child(child, -n.beta - 1, -n.beta, t);
        UnmakeMove(ctx, P);
        if (Stopped()) return kNoMove;
        if (v > n.beta) return mv;
    }
    return kNoMove;
}

// The table promised a cut that the first move did not deliver: look for the
// refutation at shallow depths, search it next, then the rest of the list
// without the two moves already searched. False when the search was stopped.
bool RefutationPass(Node& n, Move first) {
    SearchContext& ctx = n.ctx;
    PlyRecord* P = n.P;
    const int32_t d = n.depth;
    Move found = kNoMove;
    for (int32_t t = (d % 2 == 0) ? 1 : 2; t < d - 2 && found == kNoMove; t += 2) {
        found = FindRefutation(n, t);
        if (Stopped()) return false;
    }
    RestartPly(P);
    if (found != kNoMove && found != first) {
        P->hashMove = found;
        P->currentMove = found;
        if (PlyRecord* c = MakeChild(ctx, P)) {
            const int32_t w = n.Child(c, -n.beta, -n.alpha, d - 1);
            UnmakeMove(ctx, P);
            if (Stopped()) return false;
            if (RaiseBest(n, found, w)) return true;
        }
    }
    P->hashMove = kNoMove;
    P->secondMove = kNoMove;
    RestartPly(P);
    const int32_t depth = d - n.firstMoveExtension - 1;
    while (Move next = NextMove(ctx, P)) {
        if (next == first || next == found) continue;
        P->currentMove = next;
        if (IsFutileMove(n, next)) continue;
        PlyRecord* c = MakeChild(ctx, P);
        if (c == nullptr) continue;
        ++n.legal;
        int32_t w = n.Child(c, -n.alpha - 1, -n.alpha, depth);
        if (w > n.best && w > n.alpha && w < n.beta && !Stopped()) {
            RestartPly(c);
            w = n.Child(c, -n.beta, -n.alpha, depth);
        }
        UnmakeMove(ctx, P);
        if (Stopped()) return false;
        if (RaiseBest(n, next, w)) return true;
    }
    return true;
}

// A later move's score: a null-window search, and when it lands inside the
// window a re-search from just below it, then (if that fell back) with the
// full window.
int32_t SearchLaterMove(Node& n, PlyRecord* child) {
    const int32_t depth = n.depth - n.firstMoveExtension - 1;
    int32_t v = n.Child(child, -n.alpha - 1, -n.alpha, depth);
    if (v > n.best && v > n.alpha && v < n.beta && !Stopped()) {
        RestartPly(child);
        const int32_t w = n.Child(child, -n.beta, -(v - 1), depth);
        if (w >= v) {
            v = w;
        } else if (w > n.alpha && !Stopped()) {
            RestartPly(child);
            const int32_t x = n.Child(child, -n.beta, -n.alpha, depth);
            if (x > n.best) v = x;
        }
    }
    return v;
}

// 12. The move loop (run a second time after a singular extension). False
// when the search was stopped.
bool RunMoveLoop(Node& n) {
    SearchContext& ctx = n.ctx;
    PlyRecord* P = n.P;
    RestartPly(P);
    n.best = kNoScore;
    P->bestMove = kNoMove;
    n.legal = 0;
    while (Move mv = NextMove(ctx, P)) {
        P->currentMove = mv;
        if (n.legal > 0 && IsFutileMove(n, mv)) {
            // Skipped without a search, but it still counts as a legal move.
            if (MakeMove(ctx, P) != nullptr) {
                UnmakeMove(ctx, P);
                ++n.legal;
            }
            continue;
        }
        PlyRecord* child = MakeChild(ctx, P);
        if (child == nullptr) continue;
        ++n.legal;
        int32_t v;
        if (n.legal == 1) {
            // The futility test after make sees the board with the move played.
            v = IsFutileMove(n, mv) ? Optimistic(P, n.fast) + 325
                                    : n.Child(child, -n.beta, -n.alpha, n.depth - 1);
        } else {
            v = SearchLaterMove(n, child);
        }
        UnmakeMove(ctx, P);
        if (Stopped()) return false;
        if (RaiseBest(n, mv, v)) break;
        if (n.legal == 1 && !n.refutationTried && n.depth >= 4 && (P->flags & kLowerBoundBit)) {
            n.refutationTried = true;
            return RefutationPass(n, mv);
        }
    }
    return true;
}

// 13., 14. The node into the table; a quiet best move that raised alpha
// becomes a killer (on a cutoff) and earns history.
void StoreNode(Node& n) {
    PlyRecord* P = n.P;
    uint8_t marks = BoundFlags(n.best, n.alphaIn, n.beta);
    if (P->flags & kMateThreatBit) marks |= kTTMateThreat;
    if (P->flags & kCombinationBit) marks |= kTTCombination;
    StoreMain(n.bucket, P->lock, P->bestMove, 0, n.best, n.depth, marks, n.ply);
    if (n.best > n.alphaIn && P->bestMove != kNoMove && IsQuiet(P->bestMove)) {
        if (n.best >= n.beta) UpdateKillers(n.ctx, n.ply, P->bestMove);
        BumpHistory(n.ctx.history[n.side][HistoryIndex(P->bestMove)], n.depth);
    }
}

// 14. Singular extension: when every other move falls short of the best
// score by a margin at reduced depth, the best move is searched a ply deeper
// and the move loop runs again. False when the search was stopped.
bool TrySingularExtension(Node& n) {
    SearchContext& ctx = n.ctx;
    PlyRecord* P = n.P;
    const Move bestMove = P->bestMove;
    const int32_t plyLimit = IsQuiet(bestMove) ? gIteration.depth : gIteration.depth / 2;
    if (!n.singularAllowed || n.best <= n.alphaIn || bestMove == kNoMove || n.depth < 4 ||
        P->hangingMark || nullMovesOnPath != 0 || n.extended || n.firstMoveExtension != 0 ||
        n.ply >= plyLimit || std::abs(n.best) >= kMateThreshold) {
        return true;
    }
    const int32_t g = n.best - 100;
    bool singular = true;
    RestartPly(P);
    while (Move mv = NextMove(ctx, P)) {
        if (mv == bestMove) continue;
        P->currentMove = mv;
        PlyRecord* child = MakeChild(ctx, P);
        if (child == nullptr) continue;
        const int32_t v = n.Child(child, -g - 1, -g, n.depth - 3);
        UnmakeMove(ctx, P);
        if (Stopped()) return false;
        if (v > g) {
            singular = false;
            break;
        }
    }
    if (!singular) return true;
    ++n.depth;
    n.firstMoveExtension = 1;
    P->flags |= kCombinationBit;
    P->hashMove = bestMove;
    P->secondMove = kNoMove;
    n.alpha = n.alphaIn;
    if (!RunMoveLoop(n)) return false;
    StoreNode(n);
    return true;
}

}  // namespace

int32_t Search(SearchContext& ctx, PlyRecord* node, int32_t alpha, int32_t beta, int32_t depth,
               int nullMoveAllowed, int mateExtensions) {
    // 1. Clock and stop.
    if (ctx.threadNumber == 0 && ctx.nodes >= gClock.nextCheck) {
        if (ClockCheck(ctx)) return 0;
    } else if (Stopped()) {
        return 0;
    }
    Node n(ctx, node, alpha, beta, depth, mateExtensions);

    // 2.-4. Draws and the end of the stack.
    bool fiftyMoveDraw = false;
    if (const std::optional<int32_t> score = DrawOrStackEnd(n, fiftyMoveDraw)) return *score;

    // 5. A piece the opponent just left hanging.
    node->hangingMark = HangingPiece(ctx, node) ? 1 : 0;
    node->flags &= ~(kMateThreatBit | kUpperBoundBit | kLowerBoundBit | kCombinationBit);

    // 6., 7. Extensions, reductions and futility.
    ExtendOrReduce(n);

    // 8. Leaf.
    if (n.depth <= 0) return Quiescence(ctx, node, n.alpha, n.beta, 0);

    // 9. Transposition table.
    ++ctx.nodes;
    n.alphaIn = n.alpha;
    if (const std::optional<int32_t> score = ProbeTable(n)) return *score;

    // 10. Null move; 11. multi-cut.
    if (nullMoveAllowed == 1) {
        if (const std::optional<int32_t> score = TryNullMove(n)) return *score;
    }
    if (const std::optional<int32_t> score = TryMultiCut(n)) return *score;

    // 12. Move loop.
    if (!RunMoveLoop(n)) return 0;
    if (n.legal == 0) return n.inCheck ? n.ply - kMateScore : 0;
    if (fiftyMoveDraw) return 0;

    // 13. Store; 14. killers, history and the singular extension.
    StoreNode(n);
    if (!TrySingularExtension(n)) return 0;
    return n.best;
}
