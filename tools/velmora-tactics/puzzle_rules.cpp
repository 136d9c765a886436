/*
 * Reduces engine scores to one scale and finds where the best lines stop being right moves, with
 * mates ranked by rule and not by margin.
 */
#include "puzzle_rules.h"

#include <algorithm>

namespace velmora::tactics {
namespace {

constexpr int kMateValue = 30000;
constexpr int kLargestScore = 20000;

}  // namespace

int ScoreValue(const Score& score) {
    // Clamping keeps centipawns below the mates: mate in 2 gives 29998, mated in 3 gives -29997.
    if (!score.mate) return std::clamp(score.value, -kLargestScore, kLargestScore);
    // "mate 0" reports a side already mated.
    if (score.value > 0) return kMateValue - score.value;
    return -kMateValue - score.value;
}

bool IsWinningMate(const Score& score) {
    return score.mate && score.value > 0;
}

bool ClearlyAhead(const Score& a, const Score& b) {
    // Two winning mates are never clearly apart, whatever their lengths.
    if (IsWinningMate(a)) return !IsWinningMate(b);
    if (IsWinningMate(b)) return false;
    return ScoreValue(a) - ScoreValue(b) >= kClearMargin;
}

int RightMoveCount(const std::vector<PvLine>& lines, int legalMoves) {
    if (legalMoves == 1 && lines.size() == 1) return 1;
    // Scores 400, 380, 100 give 2.
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (ClearlyAhead(lines[i - 1].score, lines[i].score)) return static_cast<int>(i);
    return 0;
}

bool Wins(const Score& score) {
    return IsWinningMate(score) || (!score.mate && score.value >= kWinningScore);
}

}  // namespace velmora::tactics
