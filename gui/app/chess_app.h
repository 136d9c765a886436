// The application object: the program's single instances of the settings,
// the catalogue, the game and the two databases, and what happens between
// the program's start and its first window, and when it closes.
#pragma once

#include <filesystem>

#include "app/app_config.h"
#include "app/app_shell.h"
#include "app/command_line.h"
#include "app/message_catalog.h"
#include "database/game_database.h"
#include "game/chess_game.h"

namespace velmora::app {

// Where the program's files are: the user's writable data directory and the
// read-only assets shipped with the program.
struct AppPaths {
    std::filesystem::path dataDirectory;
    std::filesystem::path assetsDirectory;

    std::filesystem::path Data(const char* name) const { return dataDirectory / name; }
    std::filesystem::path Asset(const char* name) const { return assetsDirectory / name; }
};

class CChessApp {
  public:
    static constexpr const char16_t* kNetworkFailedText = u"Windows sockets initialization failed.";
    static constexpr const char16_t* kEngineFailedText =
        u"Not enough free memory to start the engine";

    CChessApp(AppPaths paths, AppShell& shell);
    CChessApp(const CChessApp&) = delete;
    CChessApp& operator=(const CChessApp&) = delete;

    // The start-up sequence; false ends the program (without a window when it
    // fails before the frame is shown).
    bool InitInstance(const CommandLine& commandLine);
    // The close sequence: stop the engine, save the settings and the game on
    // the board, shut the engine down. The frame runs it on its close request.
    void CloseSequence();

    AppConfig& Config() { return config_; }
    MessageCatalog& Catalog() { return catalog_; }
    game::ChessGame& Game() { return game_; }
    // Load Game, Load Next Game and Save Game work on the current database;
    // the tactics database holds the training puzzles.
    database::GameDatabase& CurrentDatabase() { return currentDatabase_; }
    database::GameDatabase& TacticsDatabase() { return tacticsDatabase_; }
    const AppPaths& Paths() const { return paths_; }

    // A language was chosen and installed in this run (the first start).
    bool LanguageInstalled() const { return languageInstalled_; }

  private:
    bool InstallLanguageOnFirstStart();
    void LoadCatalogAndSettings();
    void OpenDatabaseOfCommandLine(const CommandLine& commandLine);

    AppPaths paths_;
    AppShell& shell_;
    AppConfig config_;
    MessageCatalog catalog_;
    game::ChessGame game_;
    database::GameDatabase currentDatabase_;
    database::GameDatabase tacticsDatabase_;
    std::filesystem::path chosenLanguageFile_;
    bool languageInstalled_ = false;
};

}  // namespace velmora::app
