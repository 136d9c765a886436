/*
 * Runs one search from start to finish: it builds the list of legal root moves, deepens one ply at
 * a time and returns the best move, with a reply to ponder on where one is found. RunSearchDriver
 * holds the loop, and each pass goes through SinglePvIteration or MultiPvIteration, which make a
 * root move, search it through SearchChild and take it back. All of them share the file-level
 * state S, which is replaced at the start, so only one search can run at a time. AllotTime sets
 * the time limits beforehand, and events at the root then stretch, halve or restore them. Once
 * stopRequested is set, scores from the interrupted search are dropped and the last proven result
 * stands.
 */
#include "search/driver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/values.h"
#include "book/learning.h"
#include "eval/eval_setup.h"
#include "eval/evaluate.h"
#include "eval/prepare_root.h"
#include "interface/engine_params.h"
#include "interface/search_report.h"
#include "interface/speed_calibration.h"
#include "search/alphabeta.h"
#include "search/book_seam.h"
#include "search/hash_tables.h"
#include "search/search_clock.h"
#include "search/search_entry.h"
#include "search/time_check.h"

// Cleared at the start of a search; lastCompletedDepth follows each finished iteration, and the
// other values are filled in the end phase.
DriverStatistics gDriverStatistics;

namespace {

constexpr int kMaxRootMoves = 220;

// Time sums are made in 64 bits and saturate here, so an extreme clock value cannot wrap into a
// negative time.
int32_t ClampToInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Node counts added to root scores stay below the list's end marker.
int32_t AddNodes(int32_t score, uint64_t nodes) {
    // Capping the count before the cast keeps it positive as a signed number and the 64-bit sum
    // free of overflow.
    const int64_t sum = int64_t{score} + static_cast<int64_t>(std::min<uint64_t>(nodes, INT32_MAX));
    return static_cast<int32_t>(std::min<int64_t>(sum, kListEnd - 1));
}

// A row of the MultiPV table, one per root move. A score of -kInfiniteScore marks a row without a
// usable score.
struct MultiPvRecord {
    Move move;
    int32_t score;
    int32_t depth;
};

// Everything that lasts for exactly one search. RunSearchDriver assigns a fresh value, so the
// initialisers here are the starting state of each search.
struct DriverState {
    int64_t startMs = 0;
    Move bestMove = kNoMove;
    int32_t rootScore = 0;
    // Indexed by depth, 1 to 99; entry 0 is not written.
    int32_t iterationScores[100] = {};
    // How many more times an easy move may halve the target time; recaptures do not use it up.
    int easyMoveCounter = 2;
    bool easyMovePermitted = true;
    // Milliseconds the easy-move rule has taken off the target, kept so that ReturnBankedTime can
    // put them back.
    int32_t banked = 0;
    // Limits how often a new best move buys time: at 0 it adds half of the elapsed time, at 1 a
    // quarter, from 2 on nothing. It carries over from one iteration to the next.
    int extensionCount = 0;
    // Set when the score proves unsteady or the search takes long, cleared while the game looks
    // decided; without it no learned record is stored.
    bool learnFlag = false;
    bool quickMove = false;
    // Percentage of an iteration's nodes the first move must use to count as easy.
    int easyThreshold = 72;
    int rootCount = 0;
    MultiPvRecord multiPv[kMaxRootMoves + 1] = {};
    int multiPvCount = 0;
    int lines = 1;
};

DriverState S;
// Kept outside DriverState because it must outlive the reset: it holds the previous search's
// flags, and a change in them clears a pawn table that would otherwise be kept.
uint32_t lastPhaseFlags = 0xFFFF'FFFFu;

int64_t Elapsed() {
    return SearchClockMs() - S.startMs;
}
bool Stopped() {
    return stopRequested.load(std::memory_order_relaxed);
}
bool Searching() {
    return searchState.load() == SearchState::Searching;
}

int32_t Target() {
    return searchLimits.targetTime.load(std::memory_order_relaxed);
}
int32_t Extra() {
    return searchLimits.extraTime.load(std::memory_order_relaxed);
}
// Replaces the extension rather than adding to it; AddExtra is the one that accumulates.
void SetExtra(int64_t v) {
    searchLimits.extraTime.store(ClampToInt32(v));
}
void AddExtra(int64_t v) {
    SetExtra(int64_t{Extra()} + v);
}

// Undoes the easy-move halvings once the best move is in doubt. Zeroing the bank makes a second
// call do nothing, so callers need not check first.
void ReturnBankedTime() {
    if (S.banked == 0) return;
    searchLimits.targetTime.store(ClampToInt32(int64_t{Target()} + S.banked));
    searchLimits.baseTime.store(ClampToInt32(int64_t{searchLimits.baseTime.load()} + S.banked));
    S.banked = 0;
}

// change is the new score minus the old one. A drop is negative, which ReservePercent turns into a
// larger maximum; before depth 3 the allotted maximum stays.
void RecomputeMax(int32_t d, int32_t change) {
    if (d >= 3 && searchLimits.timeManaged) {
        searchLimits.maxTime.store(MaxTime(searchLimits, ReservePercent(searchLimits, change)));
    }
}

// Reports always concern S.bestMove, so it must be set before the call. The iterations take the
// root move back first, so that the board stands at the root while the line is reported.
void Report(SearchContext& ctx, int depth, int number, int score, BoundCode bound) {
    ctx.plies[0].currentMove = S.bestMove;
    ReportLine(ctx, depth, number, static_cast<int>(Elapsed()), score, bound);
}

// A report of another root move than the best one (MultiPV lines).
void ReportMove(SearchContext& ctx, Move move, int depth, int number, int score, BoundCode bound) {
    ctx.plies[0].currentMove = move;
    ReportLine(ctx, depth, number, static_cast<int>(Elapsed()), score, bound);
}

// The root move must already be made. The window is negated and swapped for the opponent's view
// and the result negated back. RestartPly runs each time because the same child ply is searched
// again with other windows.
int32_t SearchChild(SearchContext& ctx, PlyRecord* root, int32_t alpha, int32_t beta, int32_t d) {
    PlyRecord* child = &ctx.plies[1];
    RestartPly(child);
    (void)root;
    return -Search(ctx, child, -beta, -alpha, d - 1, 1, 0);
}

// Stores a score in the move's row and lets the row climb. With rows A (30, depth 5) and B (20,
// depth 5), a new score of 40 at depth 6 moves B above A. A move that is not in the table changes
// nothing.
void UpdateMultiPv(int lines, Move move, int32_t score, int32_t depth) {
    int i = 0;
    while (i < S.multiPvCount && S.multiPv[i].move != move) ++i;
    if (i == S.multiPvCount) return;
    S.multiPv[i].score = score;
    S.multiPv[i].depth = depth;
    // A row passes its neighbour only with a strictly better score from at least the same depth,
    // so a shallower result cannot displace a deeper one.
    while (i > 0 && S.multiPv[i].score > S.multiPv[i - 1].score &&
           S.multiPv[i].depth >= S.multiPv[i - 1].depth) {
        std::swap(S.multiPv[i], S.multiPv[i - 1]);
        --i;
    }
    // Index lines is the first row below the reported ones. Clearing it discards the score of a
    // move that was pushed out, and depth -9999 lets a later result pass it.
    if (lines < S.multiPvCount) {
        S.multiPv[lines].score = -kInfiniteScore;
        S.multiPv[lines].depth = -9999;
    }
}

// True for material sums of 0 against 0, or 325 against 0 either way round. The driver then runs
// no iterations.
bool MaterialCannotMate(const PlyRecord* root) {
    const int32_t w = root->material[kWhite], b = root->material[kBlack];
    return (w == 0 && b == 0) || (w == 325 && b == 0) || (w == 0 && b == 325);
}

// Positions since the last irreversible move that make the fifty-move draw:
// the one after that move and 100 reversible plies (a halfmove clock of 100).
// Counting 100 positions would stop one ply early, with legal moves left.
constexpr int kFiftyMovePositions = 100;

// Counts both ends: a top 100 entries above the base gives 101, the first value over
// kFiftyMovePositions, while 99 entries gives 100 and is still searched.
int ChildrenSince(const SearchContext& ctx, const PlyRecord* root) {
    return static_cast<int>(ctx.keyStackTop - root->repetitionBase + 1);
}

// The single-line iteration; returns false when the end phase follows at once.
bool SinglePvIteration(SearchContext& ctx, PlyRecord* root, int32_t d, uint64_t& firstMoveNodes,
                       uint64_t& iterationNodes) {
    const bool managed = searchLimits.timeManaged != 0;
    const int32_t prev = S.rootScore;
    // The aspiration window is 25 either side of the last score. With prev at 30 the first move is
    // searched from 5 to 55, and only a result outside that range needs another search.
    int32_t alpha = prev - 25, beta = prev + 25;
    const uint64_t iterationStart = ctx.nodes;
    MoveListEntry* list = ctx.rootMoves;
    for (int k = 0; k < S.rootCount; ++k) {
        const Move m = list[k].move;
        // The first move is exempt, so an iteration that starts gets at least one search under
        // way, and the clock is ignored while pondering. Setting stopRequested makes the driver
        // treat the iteration as unfinished.
        if (k > 0 && Searching() && OutOfTime(Elapsed(), TimeCheckPoint::BetweenRootMoves)) {
            stopRequested = true;
            break;
        }
        root->currentMove = m;
        // SortRootList has put the previous best move in front, so this changes the best move only
        // in the first iteration, when there is none yet.
        if (k == 0) S.bestMove = m;
        ReportCurrentMove(ctx, d, k + 1, S.rootCount, m);
        const uint64_t before = ctx.nodes;
        if (MakeMove(ctx, root) == nullptr) continue;
        if (k == 0) {
            // Raised only around the search of the first move, and lowered again below whether or
            // not that search was stopped.
            driverShared.firstMoveSearch = true;
            int32_t s = SearchChild(ctx, root, alpha, beta, d);
            if (!Stopped()) {
                if (s >= beta) {
                    if (managed) {
                        // A fail-high may mean a changed assessment, so half of the elapsed time
                        // is added. With prev at 30, a score of 60 reaches beta 55; only a score
                        // above 90 also marks the position for learning.
                        AddExtra(Elapsed() / 2);
                        S.extensionCount = 1;
                    }
                    if (d >= 3 && s > beta + 35) S.learnFlag = true;
                    // The move is taken back so the report runs from the root position, then made
                    // again because SearchChild needs it on the board. The same bracket surrounds
                    // the other reports inside this loop.
                    UnmakeMove(ctx, root);
                    Report(ctx, d, 1, s, kBoundLower);
                    MakeMove(ctx, root);
                    // The second window is only 50 wide, here 60 to 110. A result at or above its
                    // top opens the window to kInfiniteScore.
                    const int32_t s2 = SearchChild(ctx, root, s, s + 50, d);
                    if (!Stopped() && s2 >= s + 50) {
                        if (d > 2 && managed) S.easyMovePermitted = false;
                        ReturnBankedTime();
                        if (d >= 3) S.learnFlag = true;
                        UnmakeMove(ctx, root);
                        Report(ctx, d, 1, s2, kBoundLower);
                        MakeMove(ctx, root);
                        const int32_t s3 = SearchChild(ctx, root, s2, kInfiniteScore, d);
                        s = Stopped() ? s2 : std::max(s3, s2);
                    } else if (!Stopped()) {
                        // The first search already proved at least s, so a lower result from the
                        // second one is not taken.
                        s = std::max(s2, s);
                    }
                } else if (s <= alpha && prev < kMateThreshold) {
                    // A falling score is the costliest case to misjudge: the whole elapsed time is
                    // added, and subtracting a further 500 from the change lifts the maximum at
                    // once, before the true size of the drop is known.
                    driverShared.scoreStable = false;
                    if (managed) {
                        S.extensionCount = 1;
                        AddExtra(Elapsed());
                        RecomputeMax(d, s - prev - 500);
                    }
                    if (d >= 3 && s + 35 < alpha) S.learnFlag = true;
                    UnmakeMove(ctx, root);
                    Report(ctx, d, 1, s, kBoundUpper);
                    MakeMove(ctx, root);
                    // The window slides down by 50 from the failed score. If that fails too, the
                    // easy-move saving is cancelled and the search runs with no lower limit.
                    int32_t s2 = SearchChild(ctx, root, s - 50, s, d);
                    if (!Stopped() && s2 <= s - 50) {
                        if (d >= 3 && managed) S.easyMovePermitted = false;
                        ReturnBankedTime();
                        if (managed) {
                            RecomputeMax(d, s2 - prev - 500);
                            ++S.extensionCount;
                            AddExtra(Elapsed());
                        }
                        if (d >= 3) S.learnFlag = true;
                        UnmakeMove(ctx, root);
                        Report(ctx, d, 1, s2, kBoundUpper);
                        MakeMove(ctx, root);
                        const int32_t s3 = SearchChild(ctx, root, -kInfiniteScore, s2, d);
                        if (!Stopped()) s2 = s3;
                    }
                    if (!Stopped()) s = s2;
                    // The real drop replaces the provisional one with its extra 500, so the
                    // maximum comes back down when the loss turns out small.
                    if (managed) RecomputeMax(d, s - prev);
                } else if (s <= alpha) {
                    // With prev at or above kMateThreshold a fail-low is not searched again and
                    // the earlier score stands.
                    s = prev;
                } else if (managed && s < prev) {
                    const int64_t elapsed = Elapsed();
                    // Inside the window the time grows with the drop: 10 points lost after 1000 ms
                    // add 10 * 1000 / 25 = 400 ms. From 13 points the 520 ms exceed half of the
                    // elapsed time and count as an extension.
                    const int64_t add = int64_t{prev - s} * elapsed / 25;
                    AddExtra(add);
                    if (add > elapsed / 2) S.extensionCount = 1;
                }
            }
            UnmakeMove(ctx, root);
            // The nodes accumulate over the iterations, so SortRootList later puts the moves that
            // were hardest to refute near the front.
            list[0].score = AddNodes(list[0].score, ctx.nodes - before);
            firstMoveNodes = ctx.nodes - before;
            if (!Stopped()) {
                // After a stop S.rootScore keeps the last iteration's value, since s may come from
                // an unfinished search.
                S.rootScore = s;
                Report(ctx, d, 1, s, kBoundExact);
            }
            driverShared.firstMoveSearch = false;
            continue;
        }
        const int32_t best = S.rootScore;
        // Later moves only have to prove whether they beat the best score, which a window of width
        // one answers cheaply. A stopped search counts as not beating it.
        int32_t s = SearchChild(ctx, root, best, best + 1, d);
        if (s <= best || Stopped()) {
            UnmakeMove(ctx, root);
            list[k].score = AddNodes(list[k].score, ctx.nodes - before);
            continue;
        }
        // A new best move.
        S.bestMove = m;
        // From depth 3 a change of best move rules out the easy-move saving for the rest of the
        // search.
        if (d >= 3 && managed) S.easyMovePermitted = false;
        ReturnBankedTime();
        if (managed) {
            if (S.extensionCount == 1) {
                AddExtra(Elapsed() / 4);
                S.extensionCount = 2;
            } else if (S.extensionCount == 0) {
                AddExtra(Elapsed() / 2);
                S.extensionCount = 1;
            }
            if (S.extensionCount != 0 && s + 25 >= prev) driverShared.scoreStable = true;
            RecomputeMax(d, s - prev);
        }
        UnmakeMove(ctx, root);
        Report(ctx, d, k + 1, s, kBoundLower);
        MakeMove(ctx, root);
        // Beyond a mate against the root the window reaches up to 0.
        const int32_t upper = IsMateScore(s) && s < 0 ? 0 : s + 35;
        // The null window showed only that the move is better than the old best, so its score is
        // now measured between s and upper. With s at 40, upper is 75, and reaching it opens the
        // window fully.
        int32_t result = SearchChild(ctx, root, s, upper, d);
        if (!Stopped() && result >= upper) {
            UnmakeMove(ctx, root);
            Report(ctx, d, k + 1, result, kBoundLower);
            MakeMove(ctx, root);
            if (d >= 3) S.learnFlag = true;
            const int32_t r2 = SearchChild(ctx, root, result, kInfiniteScore, d);
            if (!Stopped()) result = std::max(r2, result);
        } else {
            // s is already proven as a lower bound, so a weaker second result does not replace it.
            result = std::max(result, s);
        }
        UnmakeMove(ctx, root);
        if (!Stopped()) {
            S.rootScore = result;
            if (result + 25 >= prev) {
                driverShared.scoreStable = true;
                // A score above the last iteration's eases the worry that asked for more time, so
                // half of the extension is given up.
                if (result > prev) SetExtra(Extra() / 2);
            }
            if (managed) RecomputeMax(d, result - prev);
            Report(ctx, d, k + 1, result, kBoundExact);
        } else {
            // The move beat the best score before the stop; keep it.
            S.rootScore = s;
        }
        list[k].score = AddNodes(list[k].score, ctx.nodes - before);
    }
    iterationNodes = ctx.nodes - iterationStart;
    // After the list.
    if (driverShared.onlyMove.load() && d == 4 && managed &&
        searchState.load() != SearchState::Pondering) {
        // A single legal move leaves nothing to choose, so the clock is spared after iteration 4.
        // While pondering, the search goes on.
        return false;
    }
    driverShared.scoreStable = true;
    if (managed) {
        // Whatever extension is left becomes part of the target and is then zeroed, so it is not
        // counted twice. With a target of 5000 and 800 extra, a score no more than 25 below the
        // last one gives 5400.
        if (S.rootScore + 25 >= prev) SetExtra(Extra() / 2);
        searchLimits.targetTime.store(ClampToInt32(int64_t{Target()} + Extra()));
        SetExtra(0);
    }
    return true;
}

// Searches the first S.lines moves with open windows for exact scores; the remaining ones must
// first beat the last reported line in a null window. The table S.multiPv carries scores from one
// iteration to the next and sets both the order and the windows.
void MultiPvIteration(SearchContext& ctx, PlyRecord* root, int32_t d) {
    MoveListEntry* list = ctx.rootMoves;
    // The table's moves to the front, in table order.
    int front = 0;
    for (int i = 0; i < S.multiPvCount; ++i) {
        for (int k = front; k < S.rootCount; ++k) {
            if (list[k].move == S.multiPv[i].move) {
                // The rotation shifts the moves in between down by one and keeps their order.
                // Since the table has a row for each root move, the whole list ends up in table
                // order.
                std::rotate(list + front, list + k, list + k + 1);
                ++front;
                break;
            }
        }
    }
    const int lines = S.lines;
    for (int k = 0; k < S.rootCount && !Stopped(); ++k) {
        const Move m = list[k].move;
        if (k > 0 && Searching() && OutOfTime(Elapsed(), TimeCheckPoint::BetweenRootMoves)) {
            stopRequested = true;
            break;
        }
        root->currentMove = m;
        ReportCurrentMove(ctx, d, k + 1, S.rootCount, m);
        driverShared.firstMoveSearch = k == 0;
        const uint64_t before = ctx.nodes;
        if (MakeMove(ctx, root) == nullptr) continue;
        int32_t result;
        if (k + 1 > lines) {
            // The score to beat is that of the last reported line, not the best score, because a
            // move enters the output as soon as it passes that line.
            const int32_t t = S.multiPv[std::min(lines, S.multiPvCount) - 1].score;
            result = SearchChild(ctx, root, t, t + 1, d);
            if (!Stopped() && result > t) {
                UnmakeMove(ctx, root);
                ReportMove(ctx, m, d, k + 1, result, kBoundLower);
                // The lower bound goes into the table before the full search, so the move keeps
                // its place if that search is stopped.
                UpdateMultiPv(lines, m, result, d);
                MakeMove(ctx, root);
                const int32_t r2 = SearchChild(ctx, root, result, kInfiniteScore, d);
                UnmakeMove(ctx, root);
                if (!Stopped()) {
                    result = r2;
                    UpdateMultiPv(lines, m, result, d);
                    if (result > S.rootScore) {
                        S.bestMove = m;
                        S.rootScore = result;
                    }
                    ReportMove(ctx, m, d, k + 1, result, kBoundExact);
                }
            } else {
                UnmakeMove(ctx, root);
            }
        } else {
            int idx = 0;
            while (idx < S.multiPvCount && S.multiPv[idx].move != m) ++idx;
            const int32_t tableScore =
                idx < S.multiPvCount ? S.multiPv[idx].score : -kInfiniteScore;
            int32_t a, b;
            // A row without a score gets a window of 100 either side of the root score; a known
            // score allows a narrower one of 50, so 20 is searched from -30 to 70.
            if (tableScore == -kInfiniteScore) {
                a = S.rootScore - 100;
                b = S.rootScore + 100;
            } else {
                a = tableScore - 50;
                b = tableScore + 50;
            }
            result = SearchChild(ctx, root, a, b, d);
            if (!Stopped() && result <= a) {
                UnmakeMove(ctx, root);
                ReportMove(ctx, m, d, k + 1, result, kBoundUpper);
                UpdateMultiPv(lines, m, result, d);
                MakeMove(ctx, root);
                // A failed window is reopened only on the side that failed, starting from the
                // bound just found.
                result = SearchChild(ctx, root, -kInfiniteScore, result, d);
            } else if (!Stopped() && result >= b) {
                UnmakeMove(ctx, root);
                ReportMove(ctx, m, d, k + 1, result, kBoundLower);
                UpdateMultiPv(lines, m, result, d);
                MakeMove(ctx, root);
                result = SearchChild(ctx, root, result, kInfiniteScore, d);
            }
            UnmakeMove(ctx, root);
            if (!Stopped()) {
                // The first move sets the root score even when it is lower, because S.rootScore
                // still holds the last iteration's value at that point.
                if (k == 0 || result > S.rootScore) {
                    S.bestMove = m;
                    S.rootScore = result;
                }
                ReportMove(ctx, m, d, k + 1, result, kBoundExact);
                UpdateMultiPv(lines, m, result, d);
            }
        }
        list[k].score = AddNodes(list[k].score, ctx.nodes - before);
    }
    driverShared.firstMoveSearch = false;
    // ReportMove has left other moves here, so the best move is put back.
    ctx.plies[0].currentMove = S.bestMove;
}

// Finds the expected reply to best, from the table entry of the position after it or else from the
// principal variation when that starts with best. The position is restored before returning, and
// kNoMove means no legal candidate was found.
Move PonderCandidate(SearchContext& ctx, PlyRecord* root, Move best) {
    root->currentMove = best;
    PlyRecord* child = MakeMove(ctx, root);
    if (child == nullptr) return kNoMove;
    Move candidate = kNoMove;
    TTEntry entry;
    if (ProbeDepthPreferred(child->side, child->key, child->lock, entry)) {
        candidate = entry.move;
    } else if (principalVariation[0] == best) {
        candidate = principalVariation[1];
    }
    // A table entry can belong to another position with the same key, so the move is checked
    // against the board before MakeMove is allowed to try it.
    if (candidate != kNoMove && !MoveIsPlausible(candidate, ctx.board, child->flags)) {
        candidate = kNoMove;
    }
    if (candidate != kNoMove) {
        // Only a legal reply is worth pondering on.
        child->currentMove = candidate;
        if (MakeMove(ctx, child) != nullptr) {
            UnmakeMove(ctx, child);
        } else {
            candidate = kNoMove;
        }
    }
    UnmakeMove(ctx, root);
    return candidate;
}

}  // namespace

// Must run before each iteration, because several limits depend on d. rootMaterialDifference is
// not touched here; the driver sets it once per search.
void SetIterationSettings(int32_t d) {
    const eval::EvaluationSetup& e = eval::gEval;
    const bool endgame = e.rootIsEndgamePhase();
    gIteration.depth = d;
    gIteration.selectiveDepthLimit = SelectiveDepthLimit(d, engineParams.selectivity);
    // With fewPiecesSearch set the limit grows with the iteration: depth 12 gives ply 4.
    gIteration.nullMoveMinPly = e.fewPiecesSearch ? d / 3 : 0;
    gIteration.deepReductionThreshold = endgame ? 5 : 4;
    gIteration.futilityPermitted = engineParams.forwardPruning > 0 && !endgame;
    gIteration.lateReductionPly = e.lateReductionPly;
    gIteration.checkExtensionPlyLimit = e.rookEndgamePly;
    gIteration.combinationSearch = e.combinationSearch != 0;
    gIteration.activeStyleSearch = e.activeStyleSearch != 0;
    gIteration.pawnEndingExtension = e.fewPieces != 0;
    gIteration.drawShift = endgame ? 2 : 1;
    gIteration.endgamePhase = endgame;
}

// Sets the first target and maximum from the clock. 60000 ms for 10 moves without increment gives
// 60000 / 12 = 5000 ms. With pondering and at least 8 moves to go the divisor falls to 9.5, giving
// 6315 ms.
void AllotTime(SearchLimits& limits, bool ponder) {
    int64_t target = 0;
    int32_t reserve = 25;
    if (limits.mode == MovesInTime && limits.movesToGo > 0) {
        const int64_t T = limits.movesTime, I = limits.movesIncrement, M = limits.movesToGo;
        const double divisor =
            (ponder && M >= 8) ? 0.75 * static_cast<double>(M) + 2.0 : static_cast<double>(M + 2);
        target = static_cast<int64_t>(static_cast<double>(T) / divisor) + I * 90 / 100;
        reserve = 85;
    } else if (limits.mode == GameInTime && limits.gameIncrement > 0) {
        const int64_t T = limits.gameTime, I = limits.gameIncrement;
        // In milliseconds: 60000 left with an increment of 1000 gives (45000 + 192000) / 100 =
        // 2370.
        target = T <= 60000 ? static_cast<int64_t>((static_cast<double>(I) * 45 + T * 3.2) / 100)
                            : static_cast<int64_t>(((I + 1000) * 90.0 + T * 3.6) / 100);
    } else {
        const int64_t T = limits.mode == MovesInTime ? limits.movesTime : limits.gameTime;
        target = T <= 60000 ? static_cast<int64_t>(T * 1.6 / 100)
                            : static_cast<int64_t>((T * 2.2 + 110000) / 100);
    }
    // The maximum has to be stored first, because the target is raised to at least 28 ms and then
    // cut to that maximum.
    limits.maxTime.store(MaxTime(limits, reserve));
    const int32_t t = std::min(std::max<int32_t>(ClampToInt32(target), 28), limits.maxTime.load());
    limits.targetTime.store(t);
    limits.baseTime.store(t);
    limits.extraTime.store(0);
}

// The longest time a move may take, where p weighs the clock. For 60000 ms and 10 moves, p = 85
// gives (90 - 85 * 9 / 12)% of the time, about 15750 ms. In this branch a smaller p allows more
// time; in the other one a larger p does.
int32_t MaxTime(const SearchLimits& limits, int32_t p) {
    int64_t result;
    if (limits.mode == MovesInTime && limits.movesToGo > 0) {
        const int64_t T = limits.movesTime, M = limits.movesToGo;
        // p × T × (M − 1) overflows 64 bits for a host's extreme clock values.
        const __int128 share = static_cast<__int128>(p) * T * (M - 1) / (M + 2);
        const int64_t inner = static_cast<int64_t>(std::clamp<__int128>(
            90 * static_cast<__int128>(T) - share, std::numeric_limits<int64_t>::min(),
            std::numeric_limits<int64_t>::max()));
        const float x = static_cast<float>(inner) * 0.01f;
        result = static_cast<int64_t>(x);
        if (result >= T) result = T;
    } else {
        const bool moves = limits.mode == MovesInTime;
        const int64_t T = moves ? limits.movesTime : limits.gameTime;
        const int64_t I = moves ? limits.movesIncrement : limits.gameIncrement;
        result = std::min<int64_t>((T * p + I * 90) / 100, T);
    }
    result = std::max<int64_t>(result, 58);
    // Near the end of the clock the formula (and the 58 ms floor) can hand out
    // all the time left, and the host's own delays then lose on time. Keep a
    // reserve: a quarter of the time left, at least 50 ms, at most half of it.
    const int64_t left = limits.mode == MovesInTime ? limits.movesTime : limits.gameTime;
    // With 100 ms left the reserve is 50, so the floor of 58 is cut to 50. With nothing left on
    // the clock this cap is skipped and the floor stands.
    if (left > 0) {
        const int64_t reserve = std::min<int64_t>(left / 2, std::max<int64_t>(left / 4, 50));
        result = std::min<int64_t>(result, std::max<int64_t>(left - reserve, 1));
    }
    return ClampToInt32(result);
}

// Maps a score change to p for MaxTime. A drop of 300 gives 85 - 30 = 55 with moves to go and 25 +
// 30 = 55 otherwise, both allowing more time. A rise stays at the base values 85 and 25, which
// AllotTime also uses.
int32_t ReservePercent(const SearchLimits& limits, int32_t d) {
    if (limits.mode == MovesInTime && limits.movesToGo > 0) {
        return std::clamp<int32_t>(85 + d / 10, 15, 85);
    }
    return std::clamp<int32_t>(25 - d / 10, 25, 75);
}

// Negative settings scale with the depth: at d = 10, -1 gives 20, -2 gives 30 and -3 gives 25.
// Other values are added to d as they are, and the result never exceeds 99.
int32_t SelectiveDepthLimit(int32_t d, int32_t selectivity) {
    int32_t s = selectivity;
    if (s == -1) s = d;
    if (s == -2) s = 2 * d;
    if (s == -3) s = d * 3 / 2;
    return std::min(s + d, 99);
}

// Makes each generated move once, which drops the illegal ones, and scores it by the static
// evaluation after it. The evaluation is from the opponent's view, hence the minus sign. The
// kListEnd entry closes the list, and the ply is reset for the search.
int BuildRootList(SearchContext& ctx, PlyRecord* root) {
    RestartPly(root);
    GenerateMoves(ctx, root, kGenAll, 1);
    MoveListEntry* out = ctx.rootMoves;
    int count = 0;
    auto take = [&](MoveListEntry* begin, MoveListEntry* end, bool captures) {
        for (MoveListEntry* e = begin; e < end && count < kMaxRootMoves; ++e) {
            root->currentMove = e->move;
            PlyRecord* child = MakeMove(ctx, root);
            if (child == nullptr) continue;
            const int32_t eval =
                eval::Evaluate(ctx, *child, -eval::kFullWindow, eval::kFullWindow, 0);
            UnmakeMove(ctx, root);
            out[count].move = e->move;
            // Captures keep the generator's score on top of the evaluation, which moves them
            // forward in the first ordering.
            out[count].score = captures ? e->score - eval : -eval;
            ++count;
        }
    };
    take(root->captureList, root->captureEnd, true);
    take(root->quietList, root->quietEnd, false);
    out[count] = {kNoMove, kListEnd};
    RestartPly(root);
    root->currentMove = kNoMove;
    return count;
}

// Bubbles the previous best move to the top and orders the rest by falling score. Scores 10, 30,
// 20 with the last as previous best become 20, 30, 10. Equal scores do not swap, so they keep
// their order.
void SortRootList(MoveListEntry* list, int count, Move previousBest) {
    for (int pass = 0; pass < count; ++pass) {
        bool swapped = false;
        for (int i = count - 1; i > 0; --i) {
            const bool bestBelow = list[i].move == previousBest && previousBest != kNoMove;
            const bool upperIsBest = list[i - 1].move == previousBest && previousBest != kNoMove;
            // Nothing may pass the previous best move, whatever its score; without this test a
            // move with more nodes would push it down again.
            if (!upperIsBest && (bestBelow || list[i].score > list[i - 1].score)) {
                std::swap(list[i], list[i - 1]);
                swapped = true;
            }
        }
        if (!swapped) break;
    }
}

// Runs on the global search context and game position. The setup comes first, then the cases that
// need no search, then the iterations and the end phase. In the end phase the outcome is held back
// while the engine is still pondering.
SearchOutcome RunSearchDriver() {
    SearchContext& ctx = searchContext;
    S = DriverState{};
    gDriverStatistics = {};

    // Start.
    std::memset(ctx.history, 0, sizeof ctx.history);
    std::memset(ctx.killers, 0, sizeof ctx.killers);
    ctx.nodes = 0;
    AdvanceTableAge();
    if (!engineParams.keepHashTables) {
        ClearMainTable();
        ClearEvalTable();
    }
    ClearPrincipalVariation();
    stopRequested = false;
    S.startMs = SearchClockMs();
    driverShared.searchStartMs = EngineClockMs();
    driverShared.scoreStable = true;
    driverShared.firstMoveSearch = false;
    driverShared.onlyMove = false;
    InitSearchClock(SpeedCalibrationRounds(), S.startMs);

    PlyRecord* root = eval::PrepareRoot(ctx, gamePosition);
    eval::SetDrawOffsets(root->side);
    RecordSearchSettingsKey(eval::gEval.searchKey.key);
    if (!engineParams.keepHashTables) {
        ClearPawnTable();
        ClearFirstEvalCache();
    } else if (eval::gEval.phaseFlags != lastPhaseFlags) {
        ClearPawnTable();
    }
    lastPhaseFlags = eval::gEval.phaseFlags;
    ClearSecondEvalCache();

    const bool managed = searchLimits.timeManaged != 0;
    if (managed) {
        AllotTime(searchLimits, engineParams.ponder);
        // Searches with a target of 3000 ms or less store no learned record.
        S.quickMove = Target() < 3001;
    }
    if (engineParams.positionLearning) LookUpLearnedRecords(ctx, root);
    const bool endgame = eval::gEval.rootIsEndgamePhase();
    eval::ResetLazyMargins(ctx, *root);
    S.easyThreshold = endgame ? 82 : 72;
    gIteration.rootMaterialDifference = root->material[kWhite] - root->material[kBlack];

    // The static evaluation serves as the previous score of iteration 1, which centres its first
    // window on a sensible value.
    S.rootScore = eval::Evaluate(ctx, *root, -eval::kFullWindow, eval::kFullWindow, 0);
    S.rootCount = BuildRootList(ctx, root);
    driverShared.onlyMove = S.rootCount == 1;
    S.lines = std::clamp<int>(engineParams.multiPv, 1, std::min(S.rootCount, kMaxRootMoves));
    if (engineParams.multiPv > 1) {
        S.multiPvCount = S.rootCount;
        for (int i = 0; i < S.rootCount; ++i)
            S.multiPv[i] = {ctx.rootMoves[i].move, -kInfiniteScore, 0};
    }

    bool searched = false;
    bool ended = false;
    // Without a legal move, or with a draw already on the board, ended skips the book and the
    // iterations. S.bestMove stays kNoMove and is returned that way.
    if (S.rootCount == 0 || ChildrenSince(ctx, root) > kFiftyMovePositions ||
        MaterialCannotMate(root)) {
        linesSent = true;
        ended = true;
    }

    if (!ended && engineParams.bookMode != 0 && !IsInfiniteLevel(searchLimits)) {
        const Move book = LookUpBookMove(ctx, root);
        for (int i = 0; book != kNoMove && i < S.rootCount; ++i) {
            // A book move is accepted only if it is in the list of legal root moves; otherwise the
            // normal search goes on.
            if (ctx.rootMoves[i].move == book) {
                S.bestMove = book;
                char text[6];
                MoveToText(book, text);
                SendLine(text, kBookMoveScore);
                ended = true;
                break;
            }
        }
    }

    if (!ended && !searchMoves.empty()) {
        int kept = 0;
        for (Move sm : searchMoves) {
            int found = -1;
            // Matching starts behind the moves already kept, so the chosen moves gather at the
            // front in the order they were asked for.
            for (int i = kept; i < S.rootCount; ++i) {
                if ((ctx.rootMoves[i].move & 0x3FFFFFFF) == (sm & 0x3FFFFFFF) ||
                    (MoveFrom(ctx.rootMoves[i].move) == MoveFrom(sm) &&
                     MoveTo(ctx.rootMoves[i].move) == MoveTo(sm) &&
                     MovePromotion(ctx.rootMoves[i].move) == MovePromotion(sm))) {
                    found = i;
                    break;
                }
            }
            if (found < 0) break;
            std::swap(ctx.rootMoves[kept], ctx.rootMoves[found]);
            ++kept;
        }
        // If no requested move matched, the full list stays in use. Otherwise the end marker moves
        // up, and the line count, the table and the single-move flag must follow the shorter list.
        if (kept > 0) {
            S.rootCount = kept;
            ctx.rootMoves[kept] = {kNoMove, kListEnd};
            S.lines = std::min(S.lines, kept);
            if (S.multiPvCount > kept) S.multiPvCount = kept;
            // Keep the MultiPV table to the restricted moves.
            int n = 0;
            for (int i = 0; i < S.multiPvCount; ++i)
                S.multiPv[n++] = {ctx.rootMoves[i].move, -kInfiniteScore, 0};
            S.multiPvCount = engineParams.multiPv > 1 ? n : 0;
            driverShared.onlyMove = kept == 1;
        }
    }

    // Iterations.
    for (int32_t d = 1; !ended && d <= 99 && d <= searchLimits.maxDepth && !Stopped(); ++d) {
        // Keys left by the previous iteration are removed from the plies below the root; the root
        // keeps its own.
        for (int p = 1; p < kMaxPly; ++p) ctx.plies[p].key = 0;
        SetIterationSettings(d);
        SortRootList(ctx.rootMoves, S.rootCount, S.bestMove);
        searched = true;
        uint64_t firstMoveNodes = 0, iterationNodes = 0;
        const int32_t prev = S.rootScore;
        // A multiPv setting of 2 or more takes the other branch even when a single legal move
        // leaves S.lines at 1.
        if (S.lines < 2 && engineParams.multiPv < 2) {
            if (!SinglePvIteration(ctx, root, d, firstMoveNodes, iterationNodes)) {
                gDriverStatistics.lastCompletedDepth = d;
                break;
            }
        } else {
            MultiPvIteration(ctx, root, d);
        }
        // An unfinished iteration does not count as completed and stores no score, though
        // S.bestMove may already hold a better move found in it.
        if (Stopped()) break;
        gDriverStatistics.lastCompletedDepth = d;
        S.iterationScores[d] = S.rootScore;
        // The score is compared with the one two iterations earlier: a change from 20 to 80 is 60
        // and sets the flag.
        if (Elapsed() > 5000 || (d >= 5 && std::abs(S.rootScore - S.iterationScores[d - 2]) > 50)) {
            S.learnFlag = true;
        }
        root->currentMove = S.bestMove;
        ReportLine(ctx, d, kEndOfIterationReport, static_cast<int>(Elapsed()), S.rootScore,
                   kBoundExact);
        bool decisive = S.rootScore >= 401 || S.rootScore <= -401;
        // The game counts as decided only if each iteration so far agrees. Scores of 420, 390 and
        // 450 fail because of the 390.
        for (int i = 1; decisive && i <= d; ++i) {
            decisive =
                S.rootScore >= 401 ? S.iterationScores[i] >= 400 : S.iterationScores[i] <= -400;
        }
        if (decisive) S.learnFlag = false;

        if (managed) {
            // A recapture here means the last move took a piece of the same value and the best
            // move lands on that square. Such replies are usually forced, so the threshold drops
            // by 10.
            const Move last = gamePosition.history[gamePosition.current].move;
            const bool recapture =
                last != kNoMove && MoveCaptured(last) != 0 &&
                kMaterialValue[MoveCaptured(last)] == kMaterialValue[MovePiece(last)] &&
                MoveTo(S.bestMove) == MoveTo(last);
            const int threshold = recapture ? S.easyThreshold - 10 : S.easyThreshold;
            if (S.easyMovePermitted && !driverShared.onlyMove.load() && d >= 7 &&
                iterationNodes > 0 &&
                firstMoveNodes * 100 >= static_cast<uint64_t>(threshold) * iterationNodes &&
                Elapsed() > 500) {
                // Starting from 2, the counter allows two halvings for ordinary moves; the third
                // attempt makes it negative and changes nothing.
                if (!recapture) --S.easyMoveCounter;
                if (S.easyMoveCounter >= 0) {
                    const int32_t half = Target() / 2;
                    // Taking the difference rather than half keeps the odd millisecond: 5001
                    // becomes 2500 with 2501 banked.
                    S.banked += Target() - half;
                    searchLimits.targetTime.store(half);
                    searchLimits.baseTime.store(searchLimits.baseTime.load() / 2);
                }
            }
            // A further iteration usually takes longer than all before it, so none is begun past
            // 70% of the target: with 5000 ms, after 3500.
            if (Searching() && Elapsed() > (int64_t{Extra()} + Target()) * 70 / 100) break;
        }
        (void)prev;

        // History bonus for a quiet best move; the root into the table.
        if (S.bestMove != kNoMove && MoveCaptured(S.bestMove) == 0 &&
            MovePromotion(S.bestMove) == 0) {
            BumpHistory(ctx.history[root->side][HistoryIndex(S.bestMove)], d);
        }
        // With restricted root moves the score covers only a part of the position's moves, so it
        // must not go into the table as the position's score.
        if (searchMoves.empty() && S.bestMove != kNoMove) {
            StoreRoot(root->side, root->key, root->lock, S.bestMove, S.rootScore, d);
        }
        if (managed && Searching()) {
            const int64_t elapsed = Elapsed();
            if (!(elapsed < searchLimits.maxTime.load() && elapsed < Target())) break;
        }
    }

    // End phase.
    gDriverStatistics.rootScore = S.rootScore;
    gDriverStatistics.nodes = ctx.nodes;
    gDriverStatistics.elapsedMs = Elapsed();
    gDriverStatistics.searched = searched;
    // Learning needs a full, unrestricted single-line search that had enough time and showed an
    // unsteady score.
    if (searched && engineParams.positionLearning && !S.quickMove && S.learnFlag &&
        engineParams.multiPv == 1 && searchMoves.empty() && S.bestMove != kNoMove) {
        StoreLearnedRecord(*root);
    }
    ReportClosingSummary(ctx);
    // A finished ponder search must not answer yet, so it checks every 50 ms whether the state has
    // changed or a stop has come.
    while (searchState.load() == SearchState::Pondering && !Stopped()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    SearchOutcome outcome;
    Move best = S.bestMove;
    if (best == kNoMove) {
        // With no best move, the first root move stands in only if no node was counted and nothing
        // ended the search early; otherwise kNoMove is returned.
        if (S.rootCount > 0 && !ended && ctx.nodes == 0) best = ctx.rootMoves[0].move;
        outcome.bestMove = best;
        return outcome;
    }
    outcome.bestMove = best;
    // A ponder move is looked up only in the Searching state; in any other state the best move
    // goes out alone.
    if (searchState.load() != SearchState::Searching) return outcome;
    outcome.ponderMove = PonderCandidate(ctx, root, best);
    return outcome;
}
