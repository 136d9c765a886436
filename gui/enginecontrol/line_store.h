// The engine's reported lines as the views show them: one line while it
// thinks, the best `lineCount` of them, ordered by score, while it analyses.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "chess/gui_move.h"

namespace velmora::enginecontrol {

inline constexpr int MaxLines = 6;

struct LineRecord {
    std::int32_t score = 0;
    std::string text;  // "1.e4 e5 2.Nf3 "
    std::int32_t depth = 0;
    chess::GuiMove firstMove;

    bool operator==(const LineRecord& o) const {
        return score == o.score && text == o.text && depth == o.depth &&
               chess::SameMove(firstMove, o.firstMove);
    }
};

class LineStore {
  public:
    // Lines wanted for the current request (1 ... MaxLines).
    void Reset(int lineCount);
    // A line the engine reported at `depth`, whose first two moves are
    // `first` and `second` (empty when the line has one move). With one line
    // wanted it replaces line 0; otherwise it goes to the line that has the
    // same first move, or to the first unused one, or to the last, and then
    // moves up past every line that scores lower.
    void Store(std::int32_t score, const std::string& text, std::int32_t depth,
               const chess::GuiMove& first, const chess::GuiMove& second);

    int LineCount() const { return lineCount_; }
    const std::array<LineRecord, MaxLines>& Lines() const { return lines_; }
    // First and second move of the best line.
    const chess::GuiMove& BestMove() const { return bestMove_; }
    const chess::GuiMove& PonderMove() const { return ponderMove_; }

  private:
    std::array<LineRecord, MaxLines> lines_{};
    int lineCount_ = 1;
    chess::GuiMove bestMove_;
    chess::GuiMove ponderMove_;
};

}  // namespace velmora::enginecontrol
