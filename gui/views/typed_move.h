// What a move typed on the keyboard means: the legal move whose SAN or
// coordinate text it is, while it is typed.
#pragma once

#include <string_view>

#include "chess/gui_move.h"
#include "chess/gui_position.h"

namespace velmora::views {

struct TypedMove {
    // Enter plays `move`: the text names exactly one legal move.
    bool playable = false;
    // ... and no longer text would name another: it may be played at once.
    bool complete = false;
    // A pawn typed to its last rank without its piece: Enter asks for the
    // piece (`move` carries the squares).
    bool promotionOpen = false;
    chess::GuiMove move;
};

// Characters of SAN and coordinate move text (English and German piece
// letters, capture and check signs, castling with O or 0).
bool IsMoveTextCharacter(char c);

// Matches `typed` against the legal moves of `position` (restored before
// returning): SAN with or without "x", "-", "=", "+" and "#", "0-0" for
// "O-O", German letters, or coordinates ("g1f3", "e7e8q"). Spellings only
// the tolerant reader knows ("Ng1-f3") count when they name one move.
TypedMove MatchTypedMove(chess::GuiPosition& position, std::string_view typed);

}  // namespace velmora::views
