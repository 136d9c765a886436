// Games in and out of a database through the game record's PGN reader and
// writer: loading game N, reading headers, saving, replacing and deleting,
// and the local search over every header.
#pragma once

#include <cstdint>
#include <functional>

#include "database/game_database.h"
#include "game/chess_game.h"
#include "game/game_header.h"
#include "game/pgn_reader.h"

namespace velmora::database {

// Replaces `game` by game n of the database and makes n the current game.
// The reader sees exactly that game's bytes, so it can neither run into the
// next game nor stop before the end of this one unnoticed: text left unread
// is reported as an error. found is false when there is no game n.
game::LoadResult LoadGame(GameDatabase& db, game::ChessGame& game, std::int32_t n,
                          const game::LoadOptions& options = {});

// The header of game n; false when there is no such game.
bool ReadGameHeader(GameDatabase& db, std::int32_t n, game::GameHeader& header);

// Appends the game (as the writer formats it, in the file's own line ends)
// and renews the index.
bool SaveGame(GameDatabase& db, const game::ChessGame& game);
// Replaces game n by the game; the other games keep their bytes.
bool ReplaceGame(GameDatabase& db, std::int32_t n, const game::ChessGame& game);
bool DeleteGame(GameDatabase& db, std::int32_t n);

// Calls `visit` with the number and header of every game in file order,
// reading the file once front to back, until it returns false. The header
// holds White, Black, Event, Date, the ratings and the result (the fields
// the search and the game list use); other fields may stay empty.
void ForEachHeader(GameDatabase& db,
                   const std::function<bool(std::int32_t, const game::GameHeader&)>& visit);

// filteredGames becomes every game whose header matches the database's
// searchFilter, in file order; the number found is returned. The file is
// read once; a large one in parts by several threads (as for an index build).
// When the database's cancel flag is set meanwhile, the search stops and
// filteredGames stays as it was (the result is then 0).
std::size_t RunLocalSearch(GameDatabase& db, const BuildOptions& options = {});

}  // namespace velmora::database
