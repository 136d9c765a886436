/*
 * Formats one reported line's score; an index outside the MaxLines records gives an empty string.
 */
#include "enginecontrol/engine_results.h"

namespace velmora::enginecontrol {

std::string EngineResults::ScoreText(int line) const {
    if (line < 0 || line >= MaxLines) return {};
    return enginecontrol::ScoreText(lines[line].score, blackToMove);
}

}  // namespace velmora::enginecontrol
