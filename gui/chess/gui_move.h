// The GUI's move record.
#pragma once

#include <cstdint>

#include "chess/chess_types.h"

namespace velmora::chess {

inline constexpr std::uint8_t EnPassantFlag = 0x01;

struct GuiMove {
    std::int8_t from = 0;     // 0x88 source square
    std::int8_t to = 0;       // 0x88 destination; the king's destination for castling
    std::uint8_t flags = 0;   // EnPassantFlag
    PieceCode promotion = 0;  // coloured piece the pawn becomes, 0 = none
    PieceCode piece = 0;      // moving piece (before promotion)
    PieceCode captured = 0;   // captured piece (the pawn removed for en passant), 0 = none

    bool IsCastling() const { return KindOf(piece) == King && (from - to == 2 || to - from == 2); }
    bool IsDoublePawnStep() const {
        return IsPawnCode(piece) && (from - to == 32 || to - from == 32);
    }
    bool IsEnPassant() const { return (flags & EnPassantFlag) != 0; }
    // A null move (a pass, as some databases record it: "--", "Z0") and the
    // empty move of a tree root both have no moving piece.
    bool IsNull() const { return piece == Empty; }
};

// The pass: MakeMove only hands the move to the other side.
inline GuiMove NullMove() {
    return GuiMove{};
}

// Moving and captured piece are deliberately not compared.
inline bool SameMove(const GuiMove& a, const GuiMove& b) {
    return a.from == b.from && a.to == b.to && a.promotion == b.promotion;
}

}  // namespace velmora::chess
