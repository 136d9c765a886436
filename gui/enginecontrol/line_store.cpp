/*
 * Keeps a small list of search lines and the first two moves of the leading one. Reset has to come
 * before the lines of a new request, since Store builds on what the slots hold and takes a depth
 * of 0 as a free slot.
 */
#include "enginecontrol/line_store.h"

#include <algorithm>
#include <utility>

namespace velmora::enginecontrol {

void LineStore::Reset(int lineCount) {
    lineCount_ = std::clamp(lineCount, 1, MaxLines);
    lines_ = {};
    bestMove_ = {};
    ponderMove_ = {};
}

void LineStore::Store(std::int32_t score, const std::string& text, std::int32_t depth,
                      const chess::GuiMove& first, const chess::GuiMove& second) {
    if (lineCount_ == 1) {
        lines_[0] = {score, text, depth, first};
        bestMove_ = first;
        ponderMove_ = second;
        return;
    }
    // The line of the same first move, else the first one unused, else the last.
    int slot = lineCount_ - 1;
    for (int i = 0; i < lineCount_; ++i) {
        if (chess::SameMove(lines_[i].firstMove, first) || lines_[i].depth == 0) {
            slot = i;
            break;
        }
    }
    lines_[slot] = {score, text, depth, first};
    // Scores 50 and 30 followed by a new 40 become 50, 40, 30. The strict comparison leaves a line
    // behind an earlier one of equal score.
    for (int i = slot; i > 0 && lines_[i - 1].score < lines_[i].score; --i)
        std::swap(lines_[i - 1], lines_[i]);
    // A line that did not end up on top must not touch this pair, as its second move answers a
    // different first move.
    if (chess::SameMove(lines_[0].firstMove, first)) {
        bestMove_ = first;
        ponderMove_ = second;
    }
}

}  // namespace velmora::enginecontrol
