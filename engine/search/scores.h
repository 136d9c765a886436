// The search's score scale: mates and the full window, and the two move
// ordering scores that share the history table.
#pragma once

#include <cstdint>

// A side mated at ply p scores p - kMateScore; no score lies beyond it, so it
// also bounds the full window.
inline constexpr int32_t kMateScore = 30000;
inline constexpr int32_t kInfiniteScore = kMateScore;

// Mates lie beyond the threshold (either sign): 30000 minus at most 99 plies,
// far from anything the evaluation gives. The transposition table keeps them
// relative to the node and the host sees them shifted; the search compares
// with the threshold itself where a step says "at least" (multi-cut, the mate
// threat of the null move, the singular extension).
inline constexpr int32_t kMateThreshold = 29000;

constexpr bool IsMateScore(int32_t score) {
    return score > kMateThreshold || score < -kMateThreshold;
}

// Killers are ordered through the history table: while the quiet moves are
// generated their entries hold kKillerScore, so the picker can take every
// quiet move above kHistoryCap as a killer. History counters therefore stop
// at the cap (it also keeps them positive as signed scores).
inline constexpr int32_t kKillerScore = 2147483147;
inline constexpr int32_t kHistoryCap = kKillerScore - 1;
