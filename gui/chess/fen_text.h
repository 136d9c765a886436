// FEN text of a GuiPosition.
#pragma once

#include <string>
#include <string_view>

#include "chess/gui_position.h"

namespace velmora::chess {

// Overwrites `position` (the state stack is emptied). Reads placement, side,
// castling (a right only where its king and rook stand), an en-passant field
// that fits the position, and the two move counters when present. Refuses a
// position without exactly one king a side (before any attack test), one
// failing IsValidSetup, and one where the side not to move is in check.
// After a refusal the content of `position` is unspecified.
bool ReadFen(GuiPosition& position, std::string_view text);
bool ReadFen(GuiPosition& position, std::u16string_view text);

// Standard six fields: placement, side, castling, en passant ("-" unless a
// legal en-passant capture exists), half-move clock, full-move number.
std::string WriteFen(const GuiPosition& position);
std::u16string WriteFenWide(const GuiPosition& position);

inline constexpr std::string_view StartFen =
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

}  // namespace velmora::chess
