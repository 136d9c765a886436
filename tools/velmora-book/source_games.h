// The book's sources as lines of SAN tokens: the main lines of the games in
// PGN text, and the named lines of the opening table.
#pragma once

#include <string>
#include <vector>

namespace velmora::book {

enum class LineResult { WhiteWins, Draw, BlackWins, Unknown };

struct SourceLine {
    std::vector<std::string> moves;  // SAN tokens from the start position
    LineResult result = LineResult::Unknown;
    // From the opening table: a named line, counted as played but without
    // a result, so it is never a "losing only" move.
    bool fromTable = false;
    std::string identity;  // players, date and round of a game, for duplicates
};

// The games of a PGN text with their main lines; variations, comments,
// annotation glyphs and move numbers are skipped. Games set up from a FEN
// are left out (the book starts from the standard position).
std::vector<SourceLine> ReadPgnGames(const std::string& text);

// Lines of a tab-separated table with the columns eco, name and pgn (the
// first line is the heading); the moves column holds "1. e4 e5 2. Nf3".
std::vector<SourceLine> ReadOpeningTable(const std::string& text);

}  // namespace velmora::book
