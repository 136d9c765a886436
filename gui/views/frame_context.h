// Everything the main frame works on, handed in by the program's wiring (or a
// test): the models, the engine, the dialogs and the desktop services.
#pragma once

#include <filesystem>
#include <functional>

#include "app/app_config.h"
#include "app/message_catalog.h"
#include "database/game_database.h"
#include "dialogs/dialog_service.h"
#include "game/chess_game.h"
#include "views/board_art.h"
#include "views/clock_readout.h"
#include "views/frame_engine.h"
#include "views/frame_platform.h"

namespace velmora::views {

struct FrameContext {
    app::AppConfig& config;
    const app::MessageCatalog& catalog;
    game::ChessGame& game;
    database::GameDatabase& database;  // the current one: Load, Load Next, Save
    FrameEngine& engine;
    dialogs::DialogService& dialogs;
    FramePlatform& platform;
    BoardArt& boardArt;  // the pictures of the pieces and boards
    const ClockReadout* clock = nullptr;
    std::filesystem::path assetsDirectory;  // the help pages, the shipped puzzles
    // The close sequence of the application; the frame runs it on its close
    // request, before the window goes.
    std::function<void()> closeSequence;
    // The user's writable files: the puzzles and their training queue.
    std::filesystem::path dataDirectory;
};

}  // namespace velmora::views
