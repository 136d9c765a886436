// The compact bit code of a board and its text form, used by both online
// requests: the short form names the placement alone (the game search's
// "ps" term), the full form adds castling rights and the en-passant file
// (the tree lookup).
//
// Squares are visited a1, a2, ..., a8, b1, ..., h8; each writes a prefix code,
// most significant bit first, c = 0 for White and 1 for Black:
//   empty 0 | pawn 11c | knight 1001c | bishop 1010c | rook 1011c |
//   queen 10001c | king 10000c
// The full form begins with a header byte: bits 0-4 the number of bytes of
// the whole code, 0x20 an en-passant square is set, 0x40 a castling right is
// set. Castling (2 White short, 1 White long, 8 Black short, 4 Black long)
// goes into bits 0-3 of the byte after the squares, the en-passant file into
// bits 4-6 (bits 0-2 without castling); a new byte is started when they do
// not fit beside the last square bits.
//
// The text cuts the bytes into 6-bit groups, most significant first, the
// last one padded with zero bits; a group v is the character v + 63.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chess/gui_position.h"

namespace velmora::online {

enum class PositionForm { Short, Full };

// The longest code that still gives a text.
inline constexpr std::size_t MaxPositionCodeBytes = 3072;
// The short form stops after the square code that puts a bit into this byte.
inline constexpr std::size_t ShortFormBytes = 23;
// The byte count of the full form must fit the header's five bits.
inline constexpr std::size_t MaxFullFormBytes = 31;
// Characters of the longest full text.
inline constexpr std::size_t MaxFullTextLength = (MaxFullFormBytes * 8 + 5) / 6;

// The code's bytes; nothing when a square holds no piece code or the full
// form would not fit its header.
std::optional<std::vector<std::uint8_t>> PositionCode(const chess::GuiPosition& position,
                                                      PositionForm form);

// Both forms at once, for the service's index: the same bytes as two calls
// of PositionCode, with the board read once.
struct PositionCodes {
    std::vector<std::uint8_t> shortForm;
    std::vector<std::uint8_t> fullForm;
};
std::optional<PositionCodes> BothPositionCodes(const chess::GuiPosition& position);

// The bytes as text: ceil(8n / 6) characters from '?' to '~'.
std::string CodeText(const std::vector<std::uint8_t>& code);
// The bytes of such a text; nothing for a character out of range, a length
// no code has, or padding bits that are not zero.
std::optional<std::vector<std::uint8_t>> TextCode(std::string_view text);

// The text of the position's code (ASCII). Nothing as for PositionCode, or
// when the code is longer than MaxPositionCodeBytes.
std::optional<std::u16string> PositionText(const chess::GuiPosition& position, PositionForm form);
std::optional<std::string> PositionTextBytes(const chess::GuiPosition& position, PositionForm form);

// The position a full text describes, with the side to move given apart (as
// the tree request sends it). Only a text PositionText would write for that
// position is accepted: every character in range, the header's count equal
// to the length, 64 squares read, no stray bits. The en-passant target lies
// on the sixth rank when White is to move, on the third otherwise.
std::optional<chess::GuiPosition> DecodeFullPositionText(std::string_view text, bool whiteToMove);

}  // namespace velmora::online
