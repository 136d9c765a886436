// Squares, piece codes, the move word and the position flag bits of the engine.
// Everything here is a plain value type or a constexpr helper; no state.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------- squares
// Squares 1..64, a1 = 1, h1 = 8, a2 = 9, ..., h8 = 64. Square 0 is off the board;
// board byte 0 always holds kOffBoard so that ray walks stop on it.
using Square = int;
constexpr Square kNoSquare = 0;
constexpr int kBoardBytes = 65;
constexpr uint8_t kOffBoard = 255;

constexpr Square SquareAt(int file, int rank) {
    return 8 * (rank - 1) + file;
}  // 1-based

namespace square_detail {
// File, rank and colour of every number from -64 to 191, as the formulas in
// FileOf and RankOf give them (square arithmetic such as s + 8 or s - 1 may
// leave the board by a little before it is tested). The evaluation asks for
// files and ranks all the time, and a load is cheaper than a signed division.
constexpr int kOffset = 64;
constexpr int kSpan = 256;
struct Coordinates {
    int8_t file[kSpan];
    int8_t rank[kSpan];
    bool dark[kSpan];
};
constexpr Coordinates MakeCoordinates() {
    Coordinates c{};
    for (int i = 0; i < kSpan; ++i) {
        const int s = i - kOffset;
        c.file[i] = static_cast<int8_t>((s - 1) % 8 + 1);
        c.rank[i] = static_cast<int8_t>((s - 1) / 8 + 1);
        c.dark[i] = (c.file[i] + c.rank[i]) % 2 == 0;
    }
    return c;
}
inline constexpr Coordinates kCoordinates = MakeCoordinates();
}  // namespace square_detail

constexpr int FileOf(Square s) {
    return square_detail::kCoordinates.file[s + square_detail::kOffset];
}
constexpr int RankOf(Square s) {
    return square_detail::kCoordinates.rank[s + square_detail::kOffset];
}
// Dark squares are those with file + rank even (a1 is dark).
constexpr bool IsDarkSquare(Square s) {
    return square_detail::kCoordinates.dark[s + square_detail::kOffset];
}

constexpr Square kA1 = 1, kB1 = 2, kC1 = 3, kD1 = 4, kE1 = 5, kF1 = 6, kG1 = 7, kH1 = 8;
constexpr Square kA8 = 57, kB8 = 58, kC8 = 59, kD8 = 60, kE8 = 61, kF8 = 62, kG8 = 63, kH8 = 64;

// "a1" ... "h8", entry 0 is "00".
extern const char* const kSquareNames[kBoardBytes];

// ------------------------------------------------------------ piece codes
// Bit 3 is the colour (0 White, 1 Black), bit 2 marks the sliding pieces.
enum PieceCode : uint8_t {
    kEmpty = 0,
    kWhiteKing = 1,
    kWhitePawn = 2,
    kWhiteKnight = 3,
    kWhiteBishop = 5,
    kWhiteRook = 6,
    kWhiteQueen = 7,
    kBlackKing = 9,
    kBlackPawn = 10,
    kBlackKnight = 11,
    kBlackBishop = 13,
    kBlackRook = 14,
    kBlackQueen = 15,
};
constexpr int kKing = 1, kPawn = 2, kKnight = 3, kBishop = 5, kRook = 6, kQueen = 7;
constexpr int kBlackBit = 8;
constexpr int kSliderBit = 4;
constexpr int kWhite = 0, kBlack = 1;

constexpr int ColourOf(int code) {
    return (code >> 3) & 1;
}
constexpr int KindOf(int code) {
    return code & 7;
}
constexpr bool IsSlider(int code) {
    return (code & kSliderBit) != 0;
}
constexpr int PieceOf(int colour, int kind) {
    return kind + kBlackBit * colour;
}

// Letters by piece code: upper case (a pawn is a blank) and lower case (promotions).
constexpr char kPieceLetters[] = "0K NXBRQXK NXBRQ";
constexpr char kPromotionLetters[] = "0k nXbrqXk nXbrq";

// -------------------------------------------------------------- move word
// bits 0-6 from, 7-13 to, 14-17 promotion code, 18-21 captured code,
// 22-25 moving piece code, 26 en passant, 27 castling, 28 null move, 29 double step.
using Move = uint32_t;
constexpr Move kNoMove = 0;
constexpr Move kMoveEnPassant = 1u << 26;
constexpr Move kMoveCastling = 1u << 27;
constexpr Move kMoveNull = 1u << 28;
constexpr Move kMoveDoubleStep = 1u << 29;

constexpr Square MoveFrom(Move m) {
    return static_cast<Square>(m & 127);
}
constexpr Square MoveTo(Move m) {
    return static_cast<Square>((m >> 7) & 127);
}
constexpr int MovePromotion(Move m) {
    return static_cast<int>((m >> 14) & 15);
}
constexpr int MoveCaptured(Move m) {
    return static_cast<int>((m >> 18) & 15);
}
constexpr int MovePiece(Move m) {
    return static_cast<int>((m >> 22) & 15);
}
constexpr int MoverColour(Move m) {
    return static_cast<int>((m >> 25) & 1);
}
constexpr bool IsEnPassant(Move m) {
    return (m & kMoveEnPassant) != 0;
}
constexpr bool IsCastling(Move m) {
    return (m & kMoveCastling) != 0;
}
constexpr bool IsNullMove(Move m) {
    return (m & kMoveNull) != 0;
}
constexpr bool IsDoubleStep(Move m) {
    return (m & kMoveDoubleStep) != 0;
}
// Index into the search's history table: from + 128 * to.
constexpr int HistoryIndex(Move m) {
    return static_cast<int>(m & 0x3fff);
}

constexpr Move MakeMoveWord(Square from, Square to, int piece, int captured = 0, int promotion = 0,
                            Move flagBits = 0) {
    return static_cast<Move>(from) | static_cast<Move>(to) << 7 |
           static_cast<Move>(promotion) << 14 | static_cast<Move>(captured) << 18 |
           static_cast<Move>(piece) << 22 | flagBits;
}
// The null move as the search makes it (the moving piece field stays empty).
constexpr Move kNullMove = kMoveNull;

// ---------------------------------------------------------- position flags
// bits 0-5 en-passant target square, 6 Black long, 7 Black short, 8 White long,
// 9 White short; bit 10 (search records only) the side to move is in check.
constexpr uint32_t kEnPassantMask = 63;
constexpr uint32_t kBlackLong = 64;
constexpr uint32_t kBlackShort = 128;
constexpr uint32_t kWhiteLong = 256;
constexpr uint32_t kWhiteShort = 512;
constexpr uint32_t kAllCastling = 960;
constexpr uint32_t kInCheck = 1024;

constexpr Square EnPassantSquare(uint32_t flags) {
    return static_cast<Square>(flags & 63);
}
