// How search results leave the engine: the line report with the principal
// line read from the transposition table, the current-move report, the
// closing summary, and the final-move line of "go".
#pragma once

#include <cstdint>
#include <string>

#include "board/context.h"

constexpr int kPrincipalVariationLength = 101;
// Entry 0 is the best move, entry p the move at ply p of the line.
extern Move principalVariation[kPrincipalVariationLength];
void ClearPrincipalVariation();

// Set whenever onLine is called; QuellarAnalyse clears it.
extern bool linesSent;

enum BoundCode : int { kBoundExact = 0, kBoundUpper = 1, kBoundLower = 2 };
constexpr int kEndOfIterationReport = 999;
constexpr int32_t kBookMoveScore = 100000;

// Mates shifted by 2767 so that the host sees a mate in p plies as 32767 - p.
int32_t ScoreForHost(int score);

// Ply records from ply 1 up whose key is set, but at least depth; 99 at most.
int SelectiveDepth(const SearchContext& ctx, int depth);

// rootMoveNumber is that of the move just searched (from 1), or
// kEndOfIterationReport for the iteration's final line, which only goes to
// learning. The best move is the root record's current move.
void ReportLine(SearchContext& ctx, int depth, int rootMoveNumber, int elapsedMs, int score,
                BoundCode bound);

// Before each root move from depth 4 on.
void ReportCurrentMove(SearchContext& ctx, int depth, int moveNumber, int moveCount, Move move);

// Once at the end of every search.
void ReportClosingSummary(const SearchContext& ctx);

// The text of the best move, with " " and the ponder move when there is one;
// "0000" for no move.
std::string FinalMoveText(Move bestMove, Move ponderMove);

// onLine with linesSent set; for the book move and the final move.
void SendLine(const std::string& text, int32_t hostScore);

// onNodes with the 64-bit count split into its two words.
void SendNodes(uint64_t nodes);

// The last depth pair of the current-move report survives searches; tests
// reset it to the state after loading.
void ResetLastDepthPairForTesting();
