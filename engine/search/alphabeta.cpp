#include "search/alphabeta.h"

#include <algorithm>
#include <chrono>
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

IterationSettings gIteration;
SearchClockState gClock;

namespace {

constexpr int kLastPly = 99;
constexpr int32_t kNoScore = -32000;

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
    if (searchState.load(std::memory_order_relaxed) == SearchState::Searching) {
        const int64_t maxTime = searchLimits.maxTime.load(std::memory_order_relaxed);
        const int64_t soft = int64_t{searchLimits.baseTime.load(std::memory_order_relaxed)} +
                             searchLimits.extraTime.load(std::memory_order_relaxed) +
                             searchLimits.targetTime.load(std::memory_order_relaxed);
        if (elapsed >= maxTime ||
            (elapsed >= soft && driverShared.scoreStable.load(std::memory_order_relaxed))) {
            stopRequested.store(true);
            return true;
        }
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
// prefetch. fullWidth: the child is a Search node (it probes both slots).
PlyRecord* MakeChild(SearchContext& ctx, PlyRecord* P, bool fullWidth) {
    const Move m = P->currentMove;
    uint32_t key = P->key;
    if (!IsNullMove(m)) {
        const int piece = MovePiece(m), to = MoveTo(m);
        const int placed = MovePromotion(m) ? MovePromotion(m) : piece;
        key ^= Z1[piece * kBoardBytes + MoveFrom(m)] ^ Z1[placed * kBoardBytes + to];
        if (MoveCaptured(m)) key ^= Z1[MoveCaptured(m) * kBoardBytes + to];
    }
    PrefetchEntries(P->side ^ 1, key, fullWidth);
    return MakeMove(ctx, P);
}

// Counts null moves on the current path (thread 0 only).
int nullMovesOnPath = 0;

}  // namespace

void BumpHistory(uint32_t& counter, int32_t d) {
    // Move lists read the counters as signed scores, and scores above this
    // cap are reserved for the killer moves.
    constexpr uint64_t kCap = 2147483146u;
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

int32_t Quiescence(SearchContext& ctx, PlyRecord* P, int32_t alpha, int32_t beta, int32_t q) {
    ++ctx.nodes;
    P->bestMove = kNoMove;
    if (q < 0 && Repetition(ctx, P, P->lock, 1)) return RepetitionScore(P);
    const int32_t alphaIn = alpha;
    const int side = P->side;
    const bool inCheck = InCheck(P);

    P->hashMove = kNoMove;
    P->secondMove = kNoMove;
    TTEntry entry;
    if (ProbeDepthPreferred(side, P->key, P->lock, entry)) {
        const int32_t score = ScoreFromTable(entry.score, P->ply);
        if (entry.move && (inCheck || !IsQuiet(entry.move))) P->hashMove = entry.move;
        if (EntrySettingsCurrent(entry)) {
            const bool lower = entry.flags & kTTLowerBound, upper = entry.flags & kTTUpperBound;
            if ((lower && score >= beta) || (upper && score <= alpha) || (!lower && !upper)) {
                P->bestMove = entry.move;
                return score;
            }
            if (lower) alpha = std::max(alpha, score);
            if (upper) beta = std::min(beta, score);
        }
    }

    int32_t best;
    if (inCheck) {
        best = P->ply - kMateScore;
    } else {
        best = eval::Evaluate(ctx, *P, alpha, beta, q);
        if (best + 1155 < alpha) return alpha;
    }
    if (P->ply >= kLastPly) return alpha;
    if (best >= beta) return best;
    alpha = std::max(alpha, best);

    const bool combinationChecks = (engineParams.combinations & 1) != 0;
    while (Move m = NextQuiescenceMove(ctx, P, q, combinationChecks)) {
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
        P->currentMove = m;
        PlyRecord* child = MakeChild(ctx, P, false);
        if (child == nullptr) continue;
        const int32_t v = -Quiescence(ctx, child, -beta, -alpha, q - 1);
        UnmakeMove(ctx, P);
        if (Stopped()) return 0;
        if (v > best) {
            best = v;
            P->bestMove = m;
            if (v >= beta) break;
            alpha = std::max(alpha, v);
        }
    }
    if (P->bestMove != kNoMove) {
        StoreQuiescence(side, P->key, P->lock, P->bestMove, best, q,
                        BoundFlags(best, alphaIn, beta), P->ply);
    }
    return best;
}

int32_t Search(SearchContext& ctx, PlyRecord* P, int32_t alpha, int32_t beta, int32_t d, int n,
               int m) {
    // 1. Clock and stop.
    if (ctx.threadNumber == 0 && ctx.nodes >= gClock.nextCheck) {
        if (ClockCheck(ctx)) return 0;
    } else if (Stopped()) {
        return 0;
    }
    const int side = P->side;
    const int ply = P->ply;
    const bool inCheck = InCheck(P);

    // 2. Repetition.
    if (Repetition(ctx, P, P->lock, ply < 3 ? 2 : 1)) return RepetitionScore(P);
    // 3. Fifty-move rule: a draw, unless the side in check is mated.
    bool fiftyMoveDraw = false;
    if (FiftyMoveLimit(ctx, P)) {
        if (!inCheck) return 0;
        fiftyMoveDraw = true;
    }
    // 4. Bare material and the end of the stack.
    if (P->pawnKey == 0 && P->phase[0] + P->phase[1] < 2) return 0;
    if (ply >= kLastPly) return alpha;

    // 5. A piece the opponent just left hanging.
    P->hangingMark = HangingPiece(ctx, P) ? 1 : 0;
    P->flags &= ~(kMateThreatBit | kUpperBoundBit | kLowerBoundBit | kCombinationBit);

    // 6. Extensions.
    const int32_t fast = eval::FastEvaluation(*P);
    const int extension = Extension(ctx, P, d, alpha, fast);
    d += extension;
    bool extended = extension > 0;

    // 7. Reductions and futility.
    bool futile = false;
    if (!inCheck && !extended && gIteration.futilityPermitted) {
        if (P->hangingMark && ply > gIteration.lateReductionPly) --d;
        const int32_t optimistic = Optimistic(P, fast);
        if (optimistic < alpha) {
            const int32_t gain = ThreatGain(ctx, side);
            if (optimistic + gain < alpha) {
                if (gain >= 1055) {
                    d -= 2;
                } else {
                    const PawnHashEntry* pawns = eval::FindPawnEntry(ctx, *P);
                    const bool passerHope =
                        pawns == nullptr || eval::HasAdvancedPassedPawn(*pawns, side);
                    if (!(optimistic + 1055 >= alpha && passerHope)) d -= 2;
                }
            }
            futile = d <= engineParams.forwardPruning && optimistic + 325 < alpha;
        }
    } else if (!inCheck && !extended && P->hangingMark && ply > gIteration.lateReductionPly) {
        --d;
    }

    // 8. Leaf.
    if (d <= 0) return Quiescence(ctx, P, alpha, beta, 0);

    // 9. Transposition table.
    ++ctx.nodes;
    const int32_t alphaIn = alpha;
    P->hashMove = kNoMove;
    P->secondMove = kNoMove;
    bool nullAllowed = true;
    bool singularAllowed = gIteration.combinationSearch;
    int firstMoveExtension = 0;
    TTEntry entry;
    if (ProbeMain(side, P->key, P->lock, entry)) {
        P->hashMove = entry.move;
        P->secondMove = entry.secondMove;
        if (entry.flags & kTTMateThreat) {
            P->flags |= kMateThreatBit;
            if (fast >= alpha - 75 && nullMovesOnPath == 0 && !extended && m <= 1 &&
                ply < gIteration.depth) {
                ++m;
                ++d;
                extended = true;
            }
        }
        if (EntrySettingsCurrent(entry)) {
            const bool lower = entry.flags & kTTLowerBound, upper = entry.flags & kTTUpperBound;
            if (upper && entry.depth >= 1) P->flags |= kUpperBoundBit;
            if (lower && entry.depth >= 1) P->flags |= kLowerBoundBit;
            if (entry.flags & kTTCombination) {
                P->flags |= kCombinationBit;
                singularAllowed = false;
                if (gIteration.combinationSearch && ply < gIteration.depth && !extended) {
                    ++d;
                    firstMoveExtension = 1;
                }
            }
            if (entry.depth >= d) {
                bool trust = true;
                const Move hm = entry.move;
                if (hm && !eval::IsIrreversible(hm) && entry.score != 0) {
                    // A table move that repeats a position may carry a score from
                    // another path.
                    P->currentMove = hm;
                    if (MoveIsPlausible(hm, ctx.board, P->flags)) {
                        if (PlyRecord* child = MakeMove(ctx, P)) {
                            trust = !Repetition(ctx, child, child->lock, 1);
                            UnmakeMove(ctx, P);
                        }
                    }
                }
                if (trust) {
                    const int32_t score = ScoreFromTable(entry.score, ply);
                    bool cut = false;
                    if (lower) {
                        alpha = std::max(alpha, score);
                        cut = score >= beta;
                    } else if (upper) {
                        beta = std::min(beta, score);
                        cut = score <= alpha;
                    } else {
                        cut = true;
                    }
                    if (cut) {
                        P->bestMove = hm;
                        return score;
                    }
                }
            }
            if (upper && entry.depth >= d - 3 && ScoreFromTable(entry.score, ply) < beta) {
                nullAllowed = false;
            }
        }
    }

    // 10. Null move.
    const bool endgame = gIteration.endgamePhase;
    if (n == 1 && nullAllowed && ply >= gIteration.nullMoveMinPly && d >= 2 &&
        (P->flags & (kInCheck | kMateThreatBit | kUpperBoundBit)) == 0 &&
        Optimistic(P, fast) > alpha && beta == alpha + 1 &&
        (!endgame || KingHasSafeStep(ctx, side)) &&
        (P->phase[side] > 0 || PawnsCanPush(ctx, side))) {
        int R = 3;
        if (!extended &&
            (d - 3 >= gIteration.deepReductionThreshold || Pessimistic(P, fast) > beta + 325)) {
            R = 4;
        }
        const int32_t t = beta - std::min(ply - 1, 5);
        P->currentMove = kNullMove;
        PlyRecord* child = MakeChild(ctx, P, true);
        ++nullMovesOnPath;
        const int32_t v = -Search(ctx, child, -t, -t + 1, std::max(d - R, 0), 0, m);
        --nullMovesOnPath;
        UnmakeMove(ctx, P);
        if (Stopped()) return 0;
        if (v >= t) {
            if (d - R > 0 || endgame || !QueenThreatNearKing(ctx, side)) {
                const int32_t score = std::max(v, beta);
                StoreMain(side, P->key, P->lock, 0, 0, score, d, kTTLowerBound, ply);
                return score;
            }
            singularAllowed = false;
        } else if (v < -28999) {
            P->flags |= kMateThreatBit;
            if (fast >= alpha - 75 && nullMovesOnPath == 0 && !extended && m <= 1 &&
                ply < gIteration.depth) {
                ++m;
                ++d;
                extended = true;
            }
        }
    }

    // 11. Multi-cut.
    if (gIteration.activeStyleSearch && d >= 2 && (P->flags & kLowerBoundBit) &&
        !(P->flags & (kInCheck | kMateThreatBit | kCombinationBit)) && !InCheckPliesBack(P, 1) &&
        !InCheckPliesBack(P, 2) && beta == alpha + 1 && !extended &&
        !QueenThreatNearKing(ctx, side)) {
        const int32_t r = std::max(d - 3, 0);
        int tried = 0, count = 0;
        Move firstAbove = kNoMove, completing = kNoMove;
        RestartPly(P);
        P->stage = 0;
        while (tried < 10) {
            const Move mv = NextMove(ctx, P);
            if (mv == kNoMove) break;
            P->currentMove = mv;
            PlyRecord* child = MakeChild(ctx, P, true);
            if (child == nullptr) continue;
            ++tried;
            const int32_t v = -Search(ctx, child, -beta - 1, -beta, r, 1, m);
            UnmakeMove(ctx, P);
            if (Stopped()) return 0;
            if (v < -28999) break;
            if (v > beta) {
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
            StoreMain(side, P->key, P->lock, firstAbove, completing, beta, d, kTTLowerBound, ply);
            return beta;
        }
        if (firstAbove != kNoMove) P->hashMove = firstAbove;
        RestartPly(P);
    }

    // 12. Move loop (run a second time after a singular extension).
    int32_t best = kNoScore;
    int legal = 0;
    bool refutationTried = false;
    auto futileMove = [&](Move mv) {
        return futile && !MoveChecksKing(ctx, mv, side) &&
               kMaterialValue[MoveCaptured(mv)] +
                       (MovePromotion(mv) ? kMaterialValue[MovePromotion(mv)] - 100 : 0) +
                       Optimistic(P, fast) + 325 <=
                   alpha;
    };
    // The first move that beats beta in a null-window search at depth t.
    auto findRefutation = [&](int32_t t) -> Move {
        RestartPly(P);
        while (Move mv = NextMove(ctx, P)) {
            P->currentMove = mv;
            PlyRecord* child = MakeChild(ctx, P, true);
            if (child == nullptr) continue;
            const int32_t v = -Search(ctx, child, -beta - 1, -beta, t, 1, m);
            UnmakeMove(ctx, P);
            if (Stopped()) return kNoMove;
            if (v > beta) return mv;
        }
        return kNoMove;
    };
    auto moveLoop = [&]() -> bool {
        RestartPly(P);
        best = kNoScore;
        P->bestMove = kNoMove;
        legal = 0;
        while (Move mv = NextMove(ctx, P)) {
            P->currentMove = mv;
            if (legal > 0 && futileMove(mv)) {
                // Skipped without a search, but it still counts as a legal move.
                if (PlyRecord* child = MakeMove(ctx, P)) {
                    (void)child;
                    UnmakeMove(ctx, P);
                    ++legal;
                }
                continue;
            }
            PlyRecord* child = MakeChild(ctx, P, true);
            if (child == nullptr) continue;
            ++legal;
            int32_t v;
            if (legal == 1) {
                v = futileMove(mv) ? Optimistic(P, fast) + 325
                                   : -Search(ctx, child, -beta, -alpha, d - 1, 1, m);
            } else {
                const int e = firstMoveExtension;
                v = -Search(ctx, child, -alpha - 1, -alpha, d - e - 1, 1, m);
                if (v > best && v > alpha && v < beta && !Stopped()) {
                    RestartPly(child);
                    const int32_t w = -Search(ctx, child, -beta, -(v - 1), d - e - 1, 1, m);
                    if (w >= v) {
                        v = w;
                    } else if (w > alpha && !Stopped()) {
                        RestartPly(child);
                        const int32_t x = -Search(ctx, child, -beta, -alpha, d - e - 1, 1, m);
                        if (x > best) v = x;
                    }
                }
            }
            UnmakeMove(ctx, P);
            if (Stopped()) return false;
            if (v > best) {
                best = v;
                P->bestMove = mv;
                if (best > alpha) alpha = best;
                if (best >= beta) break;
            }
            // The table promised a cut that the first move did not deliver:
            // look for the refutation at shallow depths and try it next.
            if (legal == 1 && !refutationTried && d >= 4 && (P->flags & kLowerBoundBit)) {
                refutationTried = true;
                Move found = kNoMove;
                for (int32_t t = (d % 2 == 0) ? 1 : 2; t < d - 2 && found == kNoMove; t += 2) {
                    found = findRefutation(t);
                    if (Stopped()) return false;
                }
                RestartPly(P);
                if (found != kNoMove && found != mv) {
                    P->hashMove = found;
                    P->currentMove = found;
                    if (PlyRecord* c = MakeChild(ctx, P, true)) {
                        const int32_t w = -Search(ctx, c, -beta, -alpha, d - 1, 1, m);
                        UnmakeMove(ctx, P);
                        if (Stopped()) return false;
                        if (w > best) {
                            best = w;
                            P->bestMove = found;
                            if (best > alpha) alpha = best;
                            if (best >= beta) break;
                        }
                    }
                }
                // The rest of the list without the two moves already searched.
                P->hashMove = kNoMove;
                P->secondMove = kNoMove;
                const Move done[2] = {mv, found};
                RestartPly(P);
                while (Move next = NextMove(ctx, P)) {
                    if (next == done[0] || next == done[1]) continue;
                    P->currentMove = next;
                    if (futileMove(next)) continue;
                    PlyRecord* c = MakeChild(ctx, P, true);
                    if (c == nullptr) continue;
                    ++legal;
                    const int32_t depth = d - firstMoveExtension - 1;
                    int32_t w = -Search(ctx, c, -alpha - 1, -alpha, depth, 1, m);
                    if (w > best && w > alpha && w < beta && !Stopped()) {
                        RestartPly(c);
                        w = -Search(ctx, c, -beta, -alpha, depth, 1, m);
                    }
                    UnmakeMove(ctx, P);
                    if (Stopped()) return false;
                    if (w > best) {
                        best = w;
                        P->bestMove = next;
                        if (best > alpha) alpha = best;
                        if (best >= beta) break;
                    }
                }
                return true;
            }
        }
        return true;
    };
    if (!moveLoop()) return 0;
    if (legal == 0) return inCheck ? ply - kMateScore : 0;
    if (fiftyMoveDraw) return 0;

    // 13. Store; 14. killers, history and the singular extension.
    auto storeNode = [&]() {
        uint8_t marks = BoundFlags(best, alphaIn, beta);
        if (P->flags & kMateThreatBit) marks |= kTTMateThreat;
        if (P->flags & kCombinationBit) marks |= kTTCombination;
        StoreMain(side, P->key, P->lock, P->bestMove, 0, best, d, marks, ply);
        if (best > alphaIn && P->bestMove != kNoMove && IsQuiet(P->bestMove)) {
            if (best >= beta) UpdateKillers(ctx, ply, P->bestMove);
            BumpHistory(ctx.history[side][HistoryIndex(P->bestMove)], d);
        }
    };
    storeNode();
    const Move bestMove = P->bestMove;
    const int32_t plyLimit = IsQuiet(bestMove) ? gIteration.depth : gIteration.depth / 2;
    if (singularAllowed && best > alphaIn && bestMove != kNoMove && d >= 4 && !P->hangingMark &&
        nullMovesOnPath == 0 && !extended && firstMoveExtension == 0 && ply < plyLimit &&
        std::abs(best) < kMateThreshold) {
        // Is the best move the only good one? Every other move at reduced
        // depth against a margin below its score.
        const int32_t g = best - 100;
        bool singular = true;
        RestartPly(P);
        while (Move mv = NextMove(ctx, P)) {
            if (mv == bestMove) continue;
            P->currentMove = mv;
            PlyRecord* child = MakeChild(ctx, P, true);
            if (child == nullptr) continue;
            const int32_t v = -Search(ctx, child, -g - 1, -g, d - 3, 1, m);
            UnmakeMove(ctx, P);
            if (Stopped()) return 0;
            if (v > g) {
                singular = false;
                break;
            }
        }
        if (singular) {
            ++d;
            firstMoveExtension = 1;
            P->flags |= kCombinationBit;
            P->hashMove = bestMove;
            P->secondMove = kNoMove;
            alpha = alphaIn;
            if (!moveLoop()) return 0;
            storeNode();
        }
    }
    return best;
}
