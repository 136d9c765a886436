// The engine's coordinate moves as the views show them: move numbers, the
// language's piece letters and check marks ("1.e4 e5 2.Nf3 ").
#pragma once

#include <string>
#include <string_view>

#include "chess/gui_move.h"
#include "chess/gui_position.h"
#include "chess/move_text.h"

namespace velmora::enginecontrol {

struct ShownLine {
    std::string text;
    chess::GuiMove first;
    chess::GuiMove second;  // empty when the line has one move
    int moves = 0;          // how many were read; 0 when none
};

// Reads up to 30 moves of an engine line in `position`, whose last move had
// the full-move number `moveNumber`, stopping at the first that is not a
// legal move there. The position is left as it was.
ShownLine ShowLine(const chess::GuiPosition& position, int moveNumber, std::string_view line,
                   const chess::PieceLetters& letters);

// The root move being searched: "12.Nf3" for White, "12...Nf6" for Black.
std::string ShowCurrentMove(chess::GuiPosition& position, int moveNumber, std::string_view move,
                            const chess::PieceLetters& letters);

}  // namespace velmora::enginecontrol
