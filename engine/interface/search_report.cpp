/*
 * Turns search results into calls of the host's callbacks. ReportLine starts from the root's
 * current move, follows table moves on the real board to rebuild the line, then sends depth, nodes
 * and text in that order. The last line stays in principalVariation, so a later report with the
 * same best move can borrow its reply. Line and current-move reports from threads other than 0 are
 * dropped. The callbacks are called without a null test, so the record must be filled before a
 * search reports.
 */
#include "interface/search_report.h"

#include <cstddef>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "interface/engine_params.h"
#include "interface/engine_state.h"
#include "interface/learning_seam.h"
#include "search/hash_tables.h"
#include "search/scores.h"

Move principalVariation[kPrincipalVariationLength];
bool linesSent = false;

namespace {

int lastDepth = -1;
int lastSelectiveDepth = -1;

constexpr int kWalkPlyLimit = 28;

std::string MoveText(Move move) {
    // Room for five characters and the terminator, enough for a promotion such as e7e8q.
    char text[6];
    MoveToText(move, text);
    return text;
}

// Whether the lock occurs `count` times among the positions of the same side
// to move since the last irreversible move (every second key-stack word,
// starting four below the newest).
bool Repeated(const SearchContext& ctx, const PlyRecord& ply, int count) {
    const uint32_t* base = ply.repetitionBase;
    int seen = 0;
    // With the top 10 words above the base, i takes 6, 4, 2 and 0. With fewer than 4 words it
    // starts negative and the loop is skipped, which is why the index is signed.
    for (ptrdiff_t i = (ctx.keyStackTop - base) - 4; i >= 0; i -= 2) {
        if (base[i] == ply.lock && ++seen >= count) return true;
    }
    return false;
}

// Plays the current move of ply, probes the resulting position, and appends its table move before
// recursing from there. Each move made is taken back on the way out, so the caller gets its board
// back unchanged.
void WalkTable(SearchContext& ctx, PlyRecord* ply, std::string& line) {
    // Table moves can lead in a circle, so repetition and the ply limit end the walk. The last
    // entry written is 28, well inside the array.
    if (Repeated(ctx, *ply, 2) || ply->ply >= kWalkPlyLimit) return;
    PlyRecord* next = MakeMove(ctx, ply);
    if (!next) return;
    TTEntry entry;
    if (ProbeDepthPreferred(next->side, next->key, next->lock, entry) && entry.move != 0) {
        // Set before the recursion, because MakeMove plays whatever currentMove holds.
        next->currentMove = entry.move;
        if (MoveIsPlausible(entry.move, ctx.board, next->flags)) {
            principalVariation[next->ply] = entry.move;
            line += ' ';
            line += MoveText(entry.move);
            WalkTable(ctx, next, line);
        }
    }
    UnmakeMove(ctx, ply);
}

}  // namespace

void ClearPrincipalVariation() {
    for (Move& m : principalVariation) m = kNoMove;
}

int32_t ScoreForHost(int score) {
    if (!IsMateScore(score)) return score;
    // A mate in 3 plies, 29997, becomes 32764; being mated in 3, -29997, becomes -32764.
    return score > 0 ? score + 2767 : score - 2767;
}

int SelectiveDepth(const SearchContext& ctx, int depth) {
    int count = 0;
    for (int p = 1; p < kMaxPly; ++p)
        if (ctx.plies[p].key != 0) ++count;
    if (count >= 99) return 99;
    // Depth 12 with 9 keyed records gives 12; with 20 records it gives 20.
    return count < depth ? depth : count;
}

void SendNodes(uint64_t nodes) {
    // For example, 5000000000 nodes go out as low word 705032704 and high word 1.
    engineCallbacks.onNodes(static_cast<uint32_t>(nodes & 0xffffffffu),
                            static_cast<int32_t>(nodes >> 32), 0);
}

void SendLine(const std::string& text, int32_t hostScore) {
    engineCallbacks.onLine(text.c_str(), hostScore);
    linesSent = true;
}

void ReportLine(SearchContext& ctx, int depth, int rootMoveNumber, int /*elapsedMs*/, int score,
                BoundCode bound) {
    if (ctx.threadNumber != 0) return;
    PlyRecord* root = &ctx.plies[0];
    // Has to precede the return below, which ends the final report of an iteration. Upper-bound
    // lines within an iteration are not noted.
    if (engineParams.positionLearning && depth != 0) {
        if (rootMoveNumber == kEndOfIterationReport)
            NoteLearningLine(depth, score, root->currentMove, 0);
        else if (bound == kBoundExact || bound == kBoundLower)
            NoteLearningLine(depth, score, root->currentMove, 2);
    }
    if (rootMoveNumber == kEndOfIterationReport) return;

    // Saved before the clear, because the fallback after the walk compares with the previous line.
    Move oldBest = principalVariation[0];
    Move oldSecond = principalVariation[1];
    ClearPrincipalVariation();
    principalVariation[0] = root->currentMove;

    engineCallbacks.onDepth(depth, SelectiveDepth(ctx, depth));
    if (ctx.nodes > 0) SendNodes(ctx.nodes);

    std::string line = MoveText(root->currentMove);
    WalkTable(ctx, root, line);
    // If the walk found no reply but the best move is unchanged, the previous reply is reused:
    // after "e2e4 e7e5", a bare "e2e4" is sent as "e2e4 e7e5" again.
    if (principalVariation[1] == kNoMove && oldBest == principalVariation[0] &&
        oldSecond != kNoMove) {
        principalVariation[1] = oldSecond;
        line += ' ';
        line += MoveText(oldSecond);
    }
    SendLine(line, ScoreForHost(score));
}

void ReportCurrentMove(SearchContext& ctx, int depth, int moveNumber, int moveCount, Move move) {
    if (ctx.threadNumber != 0 || depth < 4) return;
    engineCallbacks.onCurrMove(MoveText(move).c_str(), moveNumber, moveCount);
    int selective = SelectiveDepth(ctx, depth);
    // ReportLine sends depths without updating this pair, so the same figures may go out once more
    // here.
    if (depth != lastDepth || selective != lastSelectiveDepth) {
        lastDepth = depth;
        lastSelectiveDepth = selective;
        engineCallbacks.onDepth(depth, selective);
    }
}

void ReportClosingSummary(const SearchContext& ctx) {
    if (ctx.nodes > 0) SendNodes(ctx.nodes);
}

std::string FinalMoveText(Move bestMove, Move ponderMove) {
    if (bestMove == kNoMove) return "0000";
    std::string text = MoveText(bestMove);
    if (ponderMove != kNoMove) text += ' ' + MoveText(ponderMove);
    return text;
}

void ResetLastDepthPairForTesting() {
    lastDepth = -1;
    lastSelectiveDepth = -1;
}
