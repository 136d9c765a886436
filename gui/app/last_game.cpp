#include "app/last_game.h"

#include <system_error>

#include "app/file_io.h"
#include "database/game_database.h"
#include "database/game_io.h"
#include "game/pgn_writer.h"

namespace velmora::app {

bool SaveLastGame(const std::filesystem::path& file, const game::ChessGame& game) {
    if (!WriteFileAtomically(file, game::FormatGame(game))) return false;
    std::filesystem::path index = file;
    index.replace_extension(".pgi");
    std::error_code ignored;
    std::filesystem::remove(index, ignored);
    return true;
}

bool RestoreLastGame(const std::filesystem::path& file, game::ChessGame& game,
                     std::uint32_t positionKey) {
    // The reader reports a damaged game through the game's message service;
    // at start-up a damaged last game is silently replaced by a new one.
    game::GameMessages* messages = game.services.messages;
    game.services.messages = nullptr;
    bool restored = false;
    {
        database::GameDatabase lastGame;
        if (lastGame.OpenDatabase(file.string()) && lastGame.NumberOfGames() >= 1) {
            game::LoadOptions options;
            options.stopAtKey = positionKey;
            const game::LoadResult result = database::LoadGame(lastGame, game, 1, options);
            restored = result.found && result.ok;
        }
    }
    if (!restored) game.NewGame();
    game.services.messages = messages;
    return restored;
}

}  // namespace velmora::app
