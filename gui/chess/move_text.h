// Move text: SAN (English or local piece letters), coordinate form and square names.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "chess/gui_move.h"
#include "chess/gui_position.h"

namespace velmora::chess {

// A 16-entry letter table indexed by PieceCode, blank for the pawns.
// `english` selects the PGN form of promotions ("e8=Q"); local tables write
// the letter without "=" ("e8D").
struct PieceLetters {
    std::array<char, 16> letters{};
    bool english = false;

    char For(PieceCode p) const { return letters[static_cast<std::size_t>(p) & 15]; }
};

// "0K NXBRQXK NXBRQ": K, N, B, R, Q for both colours, blank for pawns.
const PieceLetters& EnglishPieceLetters();
// A local table from the first characters of the language's KingChar,
// QueenChar, RookChar, BishopChar and KnightChar messages.
PieceLetters MakeLocalPieceLetters(char king, char queen, char rook, char bishop, char knight);
// The German table (K D T L S), as the German catalogue would give it.
const PieceLetters& GermanPieceLetters();

// File letter and rank digit ("e4"); "??" for a square off the board.
std::string SquareName(Square square);

// SAN of `move` with the position in its state BEFORE the move ("--" for a
// null move). No check mark: see CheckMark. Disambiguation follows the pseudo-legal reach of
// the other pieces of the same code (a pinned twin still counts).
std::string WriteSan(const GuiPosition& before, const GuiMove& move, const PieceLetters& letters);

// "#" when the side to move (the position AFTER the move) is mated, "+" when
// it is in check, "" otherwise. The position is restored.
std::string_view CheckMark(GuiPosition& after);

// Reads a move in SAN (English or German letters, tolerant of castling
// spellings, "x", "-", check marks and annotation glyphs) or coordinate form.
// Only fully legal moves are returned; a pawn reaching the last rank needs a
// promotion piece and a promotion is refused anywhere else. The position is
// restored before returning.
bool ReadMoveText(GuiPosition& position, std::string_view text, GuiMove& move);

// Engine form ("e2e4", "e7e8q"). Always fills `move` as far as it could be
// read; returns the move's SAN (with `letters`) when it is legal, else "".
std::string ReadCoordinateMove(GuiPosition& position, std::string_view text,
                               const PieceLetters& letters, GuiMove& move);

// "e2e4", "e7e8Q" (promotion letter upper case whatever the colour); "0000"
// for a null move.
std::string CoordinateText(const GuiMove& move);

// Null-move spellings found in game files: "--", "Z0", "0000", "@@@@", each
// optionally followed by check marks or glyphs. ReadMoveText never accepts
// them (a pass is no legal move); the game file reader asks here first.
bool IsNullMoveText(std::string_view text);

}  // namespace velmora::chess
