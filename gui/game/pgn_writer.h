// Writing a game as PGN: the tag lines, an empty line and the movetext cut
// into lines at blanks. Every line ends in CR LF, whatever the platform.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "game/chess_game.h"

namespace velmora::game {

// The tag value as it stands between the quotes: a quote escaped, a
// backslash doubled where it would otherwise read as an escape, line
// breaks written as blanks (a tag is one line).
std::string EscapeTagValue(std::string_view value);

// Cuts movetext into lines at the first blank 60 or more characters into a
// line, never so that a line would start with "[" or "%" (which would read
// as a tag or an escape line). A token longer than that stays whole. Every
// line, the last included, ends in "\n".
std::string CutMoveTextLines(std::string_view movetext);

// The whole game: an empty line, the tag lines, an empty line, the
// movetext lines ending in the result; every line ends in CR LF.
std::string FormatGame(const ChessGame& game);

// Appends the game to an open file (opened in binary). False on a write error.
bool WriteGame(std::FILE* file, const ChessGame& game);
// Appends the game to the file, creating it when needed; false when it
// cannot be opened or written. Rebuilding a database's index afterwards is
// the database's business.
bool WriteGame(const std::string& fileName, const ChessGame& game);

}  // namespace velmora::game
