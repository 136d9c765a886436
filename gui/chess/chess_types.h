// Piece codes, 0x88 squares, colours and the castling bits of the GUI's own
// chess rules. The piece codes are the engine's, so both sides can exchange
// boards without translation.
#pragma once

#include <cstdint>

namespace velmora::chess {

// A piece is a small integer; code AND 7 is the kind, BlackBit marks black.
// Codes 4 and 12 are never used. The bit tests below rely on these values:
// a non-empty code is a pawn exactly when code AND 5 is 0, and a slider
// (bishop, rook, queen) exactly when code AND 4 is non-zero.
using PieceCode = std::int32_t;

inline constexpr PieceCode Empty = 0;
inline constexpr PieceCode King = 1;
inline constexpr PieceCode Pawn = 2;
inline constexpr PieceCode Knight = 3;
inline constexpr PieceCode Bishop = 5;
inline constexpr PieceCode Rook = 6;
inline constexpr PieceCode Queen = 7;
inline constexpr PieceCode BlackBit = 8;
inline constexpr PieceCode OffBoard = 99;  // written into off-board cells by SetStartPosition

inline constexpr PieceCode WhiteKing = King, WhitePawn = Pawn, WhiteKnight = Knight,
                           WhiteBishop = Bishop, WhiteRook = Rook, WhiteQueen = Queen;
inline constexpr PieceCode BlackKing = King | BlackBit, BlackPawn = Pawn | BlackBit,
                           BlackKnight = Knight | BlackBit, BlackBishop = Bishop | BlackBit,
                           BlackRook = Rook | BlackBit, BlackQueen = Queen | BlackBit;

// Colour values equal the colour bit of a piece code.
enum Colour : std::int32_t { White = 0, Black = BlackBit };

constexpr PieceCode KindOf(PieceCode p) {
    return p & 7;
}
constexpr bool IsBlackPiece(PieceCode p) {
    return (p & BlackBit) != 0;
}
constexpr Colour ColourOf(PieceCode p) {
    return IsBlackPiece(p) ? Black : White;
}
constexpr Colour Opponent(Colour c) {
    return c == White ? Black : White;
}
// Only meaningful for on-board cells (which never hold OffBoard).
constexpr bool IsPawnCode(PieceCode p) {
    return p != Empty && (p & 5) == 0;
}
constexpr bool IsSliderCode(PieceCode p) {
    return (p & 4) != 0;
}

// Squares are 0x88 indices: rank * 16 + file, a1 = 0, h8 = 119.
using Square = int;
inline constexpr int BoardCells = 120;
inline constexpr Square NoSquare = -1;

constexpr Square MakeSquare(int file, int rank) {
    return rank * 16 + file;
}
constexpr int FileOf(Square s) {
    return s & 15;
}
constexpr int RankOf(Square s) {
    return s >> 4;
}
// True only for the 64 playing squares; every other int (negative, 120 and
// above, or a 0x88 gap) is rejected, so a caller's index never leaves the array.
constexpr bool OnBoard(int s) {
    return s >= 0 && s < 128 && (s & 0x88) == 0;
}

inline constexpr Square A1 = 0, B1 = 1, C1 = 2, D1 = 3, E1 = 4, F1 = 5, G1 = 6, H1 = 7;
inline constexpr Square A8 = 112, B8 = 113, C8 = 114, D8 = 115, E8 = 116, F8 = 117, G8 = 118,
                        H8 = 119;

// Bits 8-11 of GuiPosition::state; bits 0-7 hold the en-passant target (0 = none).
inline constexpr std::uint32_t WhiteShortCastle = 0x100;
inline constexpr std::uint32_t WhiteLongCastle = 0x200;
inline constexpr std::uint32_t BlackShortCastle = 0x400;
inline constexpr std::uint32_t BlackLongCastle = 0x800;
inline constexpr std::uint32_t CastlingMask = 0xF00;
inline constexpr std::uint32_t EnPassantMask = 0xFF;

}  // namespace velmora::chess
