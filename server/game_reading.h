// What the service reads from one game's text: the header fields a filter
// looks at, in the form both stores compare them, and the first arrival of
// every distinct position of its main line. The position index file and the
// database import read games through this alike, so that both stores answer
// from the same facts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/chess_game.h"
#include "game_facts.h"

namespace velmora::server {

// Case-folded UTF-8 (read as the program reads tags: UTF-8, else Windows
// 1252); the date in its normal form "YYYY.MM.DD" with "??" for unknown
// parts. Empty for a field that is missing or unknown.
struct GameTexts {
    std::string white, black, site, event, date;
};

// A position of the main line at its first arrival, and the ply (half-moves
// from the game's start) at which it arrived.
struct LinePosition {
    PositionEntry entry;
    std::uint32_t ply = 0;
};

struct GameReading {
    GameFacts facts;  // ratings, result and date order; the rest is the caller's
    GameTexts texts;
    // Ordered by key, then state and check; one per distinct position.
    std::vector<LinePosition> positions;
};

// Reads one game (its bytes as the PGN file holds them); `gameNumber` goes
// into the position entries. What cannot be read counts as the program
// counts it: the header and the moves up to the first that cannot be read.
void ReadGame(std::string_view text, std::uint32_t gameNumber, game::ChessGame& scratch,
              GameReading& out);

// Reads `size` bytes at `offset` of the open file `fd` into `text`, going on
// after short reads and interruptions; false when the file ends or fails first.
bool ReadAt(int fd, std::string& text, std::uint64_t offset, std::size_t size);

}  // namespace velmora::server
