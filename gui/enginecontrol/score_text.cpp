#include "enginecontrol/score_text.h"

#include <cstdio>
#include <cstdlib>

namespace velmora::enginecontrol {

namespace {

// Mate scores arrive as 32767 - plies; anything this high or higher is a mate.
constexpr std::int32_t kMateThreshold = 32468;

std::string Format(const char* format, const char* sign, int a, int b = 0) {
    char text[48];
    std::snprintf(text, sizeof text, format, sign, a, b);
    return text;
}

}  // namespace

std::string ScoreText(std::int32_t score, bool blackMoves) {
    if (score == BookMoveScore) return BookMoveText;
    // The score is the mover's; the text is from White's side.
    const char* plus = blackMoves ? "-" : "+";
    const char* minus = blackMoves ? "+" : "-";
    if (score >= kMateThreshold) return Format("%sM%d", plus, (32768 - score) / 2);
    if (score >= 1) return Format("%s%d.%02d", plus, score / 100, score % 100);
    if (score == 0) return "0.00";
    if (score >= -(kMateThreshold - 1)) {
        const int magnitude = -score;
        return Format("%s%d.%02d", minus, magnitude / 100, magnitude % 100);
    }
    return Format("%sM%d", minus, std::abs((score + 32767) / 2));
}

}  // namespace velmora::enginecontrol
