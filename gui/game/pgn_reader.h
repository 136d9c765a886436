// Reading games from PGN text: the tag lines into a GameHeader, the
// movetext replayed into a ChessGame with its variations, comments and
// annotations. Every move read passes the full legality test of the rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "game/chess_game.h"
#include "game/pgn_line_reader.h"

namespace velmora::game {

struct HeaderReadInfo {
    std::uint64_t gameOffset = 0;  // byte offset of the game's first line (its first tag)
    bool anyTag = false;           // at least one tag line was read
    bool knownTag = false;         // at least one of the header's own tags was among them
    bool resultTag = false;        // a Result tag was read
};

// Reads the tag lines at the reader's position into `header` (cleared
// first, without an invented date). Empty lines, "%" escape lines and a
// comment standing before the first tag are skipped. Tags the header has no
// field for go into otherTags, also when the game has no other tag. Stops
// at (and pushes back) the first line that is no tag line. Returns the
// header's length in bytes: from the first tag line to that line.
std::uint64_t ReadHeader(PgnLineReader& in, GameHeader& header, HeaderReadInfo* info = nullptr);

struct LoadOptions {
    // Walk back only as far as the last position with this PositionKey
    // (the remembered position of "lastgame.pgn", the online position search).
    std::optional<std::uint32_t> stopAtKey;
    // Leave the game at the end of its main line instead of its start.
    bool stayAtEnd = false;
};

struct LoadResult {
    bool found = false;            // a game was there (tags or movetext)
    bool ok = true;                // read to its end without a problem
    std::string error;             // what went wrong, with its line number
    std::uint64_t gameOffset = 0;  // byte offset of the game's first line
    std::uint64_t headerLength = 0;
};

// Replaces `game` by the next game of the reader (NewGame, header, set-up
// position, movetext up to the game's result or the next game's tags). At
// the first move, variation end or FEN that cannot be read it stops with
// ok = false, keeps what was read so far, shows "ErrorInPGN" through the
// game's services and skips the rest of that game. The game is left at its
// start (or as LoadOptions say).
LoadResult LoadGame(ChessGame& game, PgnLineReader& in, const LoadOptions& options = {});

// Back to the position before the innermost variation's first move, then
// forward into the move that variation replaced. False when that move is
// missing.
bool CloseVariation(ChessGame& game);

}  // namespace velmora::game
