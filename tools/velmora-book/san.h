// Standard algebraic notation against a list of legal engine moves: reading
// a SAN token of a PGN file or opening line, and writing a move for display.
#pragma once

#include <string>
#include <vector>

#include "board/types.h"

namespace velmora::book {

// The one legal move the token names, or kNoMove when it names none or more
// than one. Accepts check and annotation suffixes, "0-0" for "O-O", a
// promotion with or without "=", and long forms such as "Ng1f3".
Move MatchSan(const std::string& token, const std::vector<Move>& legal);

// SAN without the check suffix: piece letter, the least disambiguation, "x"
// for a capture, target square, "=Q" for a promotion.
std::string SanText(Move move, const std::vector<Move>& legal);

}  // namespace velmora::book
