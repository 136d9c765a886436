// What makes a move the right one in a puzzle, decided from an engine's
// best lines: the right moves are clearly ahead of every other move, by
// 150 centipawns or by a mate where the others have none.
#pragma once

#include <vector>

#include "uci_search.h"

namespace velmora::tactics {

inline constexpr int kClearMargin = 150;
// A first move wins when it scores at least this much, or mates.
inline constexpr int kWinningScore = 200;
// A position where the second best move still scores this much was won
// already: finding the best one is no tactic.
inline constexpr int kAlreadyWon = 500;
// At most this many right moves at one step (the main line and variations).
inline constexpr int kMaxRightMoves = 3;

// One number for comparing scores: every mate outranks every centipawn
// score, a faster mate a slower one, being mated later being mated sooner.
int ScoreValue(const Score& score);
bool IsWinningMate(const Score& score);
// `a` is clearly better for the side to move than `b`.
bool ClearlyAhead(const Score& a, const Score& b);

// How many of the engine's best lines (best first) are right moves: those
// before the first line that the line above it is clearly ahead of. 0 when
// there is no such gap among the lines given and there are more legal
// moves than lines, or when every legal move was given and none stands out.
// A position with a single legal move has that one right move.
int RightMoveCount(const std::vector<PvLine>& lines, int legalMoves);

// The right moves of a puzzle's first step win (kWinningScore or a mate).
bool Wins(const Score& score);

}  // namespace velmora::tactics
