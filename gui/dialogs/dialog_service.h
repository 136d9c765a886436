// Every dialog the main frame and the start-up open, one call each, plain
// values in and out. The program's QtDialogService shows the real dialogs;
// the frame's tests stand in for the user with a double.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_config.h"
#include "app/language_files.h"
#include "chess/gui_position.h"
#include "database/game_database.h"
#include "database/search_filter.h"
#include "enginecontrol/level.h"
#include "game/chess_game.h"
#include "game/game_header.h"
#include "game/game_services.h"

namespace velmora::dialogs {

// Select Game: the current database's game list. The dialog may delete
// games, search and switch to another database on `database`.
struct SelectGameRequest {
    database::GameDatabase& database;
    std::array<bool, 4> flags;                 // the Nr., Date, Event, Result boxes
    std::array<std::int32_t, 5> columnWidths;  // of the list
};
struct SelectGameResult {
    bool accepted = false;
    std::int32_t game = 0;                       // the game chosen in `database`
    std::array<bool, 4> flags{};                 // kept only on OK
    std::array<std::int32_t, 5> columnWidths{};  // kept however the dialog closed
};

// Search Games: edits a filter over the name lists of an index.
struct SearchGamesRequest {
    database::SearchFilter filter;
    const database::GameDatabase* names = nullptr;  // its players and events fill the lists
    std::u16string eventLabel;
    bool offerCurrentPosition = false;  // the online search only
    bool offerStatistics = false;
    std::uint32_t currentPositionKey = 0;
};
struct SearchGamesResult {
    bool accepted = false;
    bool statistics = false;  // closed through the Statistics button
    database::SearchFilter filter;
};

// Game Details: the current game's header; in save mode also where to save.
struct GameDetailsRequest {
    game::GameHeader header;
    bool saveMode = false;
    database::GameDatabase* database = nullptr;  // the current one; the dialog may switch it
    bool engineWhite = false;                    // names an empty player field gets
    std::u16string engineName;
    std::u16string playerName;
};
struct GameDetailsResult {
    bool accepted = false;
    game::GameHeader header;
    bool replace = false;  // replace the game last loaded instead of appending
};

// Options: the settings as the pages show them; what OK changed.
struct OptionsRequest {
    const app::AppConfig& config;
    const enginecontrol::CLevel& level;  // the game's
    game::PlayMode playMode = game::CompHuman;
    // Caps above the handheld's 16 MB are offered up to this size.
    std::int32_t affordableHashKB = 0;
    std::string onlineHost;  // the online service's address, "host:port"
};
struct OptionsResult {
    bool accepted = false;
    bool changed = false;  // one of the Board, Input, Engine and Level pages was touched
    std::int32_t startPage = 0;
    game::PlayMode playMode = game::CompHuman;
    std::optional<app::AppConfig> settings;      // the pages' values, when changed
    std::optional<enginecontrol::CLevel> level;  // when the Level page was changed
    std::optional<std::string> onlineHost;       // a new valid address, "host:port"
};

// The About box.
struct AboutInfo {
    std::u16string productName;  // with its version
    std::u16string hashText;     // the engine's hash size, formatted
    std::u16string thanksLabel;
    std::u16string engineName;  // the engine library's name and version
};

class DialogService {
  public:
    virtual ~DialogService() = default;

    virtual SelectGameResult SelectGame(const SelectGameRequest& request) = 0;
    virtual SearchGamesResult SearchGames(const SearchGamesRequest& request) = 0;
    virtual GameDetailsResult GameDetails(const GameDetailsRequest& request) = 0;
    virtual OptionsResult Options(const OptionsRequest& request) = 0;
    // The position the user set up, or nothing when cancelled.
    virtual std::optional<chess::GuiPosition> SetupPosition(const chess::GuiPosition& current) = 0;
    // The coloured piece a pawn of that side becomes; 0 when cancelled.
    virtual chess::PieceCode Promotion(bool white, const chess::GuiPosition& position) = 0;
    // A move that leaves the stored line: how to add it.
    virtual game::AddMoveAnswer AddMove(const game::MoveNode& current) = 0;
    // Forward where several moves continue: the chosen child's index, -1
    // when none.
    virtual int SelectLine(const game::MoveNode& current, const chess::GuiPosition& position) = 0;
    // The comment and annotations of a move; true when the node changed.
    virtual bool EditComment(game::GameTree& tree, game::MoveNode& node) = 0;

    // A message box with only the program's name as its title.
    virtual void ShowMessage(std::u16string_view text) = 0;
    // A Yes/No question with its caption; true for Yes.
    virtual bool AskYesNo(std::u16string_view text, std::u16string_view caption) = 0;
    // A command whose window is not in this version yet.
    virtual void NotAvailable(std::u16string_view command) = 0;
    // "Select Database": an existing ".pgn" file, or nothing.
    virtual std::optional<std::string> OpenDatabaseFile(std::u16string_view title) = 0;
    // "New Database": a ".pgn" file to create, or nothing.
    virtual std::optional<std::string> SaveDatabaseFile(std::u16string_view title) = 0;
    virtual void About(const AboutInfo& info) = 0;
    // The first start's language choice: an index into choice.languages, or
    // -1 when the dialog was cancelled.
    virtual int ChooseLanguage(const app::LanguageChoice& choice) = 0;
};

}  // namespace velmora::dialogs
