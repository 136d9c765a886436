/*
 * Turns an engine's coordinate moves into readable notation. Each word of a line is read and
 * played on a scratch position, because the next word only makes sense in the position it leads
 * to, and the text grows move by move until a word cannot be read or the limit is reached. The
 * single root move follows the same numbering rule.
 */
#include "enginecontrol/line_text.h"

#include <algorithm>
#include <cstdio>

namespace velmora::enginecontrol {

namespace {

constexpr int kMaxLineMoves = 30;

std::string Number(const char* format, int n) {
    char text[24];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

}  // namespace

ShownLine ShowLine(const chess::GuiPosition& start, int moveNumber, std::string_view line,
                   const chess::PieceLetters& letters) {
    // A copy to play the moves on: taking them back one by one would do the same.
    chess::GuiPosition position = start;
    ShownLine shown;
    while (shown.moves < kMaxLineMoves) {
        while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        if (line.empty()) break;
        // The last word has no blank after it, so find gives npos; the clamp keeps remove_prefix
        // within the text.
        const std::size_t end = std::min(line.find(' '), line.size());
        const std::string_view word = line.substr(0, end);
        line.remove_prefix(end);
        if (word.size() != 4 && word.size() != 5) break;
        chess::GuiMove move;
        const std::string san = chess::ReadCoordinateMove(position, word, letters, move);
        if (san.empty()) break;
        if (position.whiteToMove) {
            // The number passed in is that of the last move: with 11, White's move is written as
            // 12 and Black's reply stays under 12.
            ++moveNumber;
            shown.text += Number("%d.", moveNumber);
        } else if (shown.moves == 0) {
            shown.text += Number("%d..", moveNumber);
        }
        shown.text += san;
        position.MakeMove(move);
        const std::string_view mark = chess::CheckMark(position);
        shown.text += mark == "#" ? "# " : mark == "+" ? "+ " : " ";
        if (shown.moves == 0) shown.first = move;
        if (shown.moves == 1) shown.second = move;
        ++shown.moves;
    }
    return shown;
}

std::string ShowCurrentMove(chess::GuiPosition& position, int moveNumber, std::string_view move,
                            const chess::PieceLetters& letters) {
    chess::GuiMove parsed;
    const std::string san = chess::ReadCoordinateMove(position, move, letters, parsed);
    const bool white = position.whiteToMove != 0;
    std::string shown = Number("%d.", white ? moveNumber + 1 : moveNumber);
    if (!white) shown += "..";
    return shown + san;
}

}  // namespace velmora::enginecontrol
