// "lastgame.pgn": the game on the board when the program closed, read back
// at the next start at the position where the user left it.
#pragma once

#include <cstdint>
#include <filesystem>

#include "game/chess_game.h"

namespace velmora::app {

inline constexpr const char* kLastGameFileName = "lastgame.pgn";

// Writes the game as the file's only game: through a temporary file renamed
// over the old one, so the file always holds a whole game (the old or the
// new one), then drops the index, which the next open rebuilds. False when
// the game could not be written; the old file is then untouched.
bool SaveLastGame(const std::filesystem::path& file, const game::ChessGame& game);

// Reads the file's first game into `game`, stepped back from the end of its
// main line to the last position whose key is `positionKey` (to the start
// when none has it). A missing, empty or damaged file leaves a new game.
// Nothing is shown to the user either way. True when a game was restored.
bool RestoreLastGame(const std::filesystem::path& file, game::ChessGame& game,
                     std::uint32_t positionKey);

}  // namespace velmora::app
