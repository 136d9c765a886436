// Times the Select Game list on a large database, as a user meets it: the
// dialog opened and painted on a file without an index (the first open,
// which builds it) and with a valid one, scrolling to the last row, and a
// search by White name and result.
//
//   bench-game-list [--games N] [--file PATH]
//
// Without --file a database of N games (default 1,000,000) of the test data's
// real games repeated is written to the temporary folder and removed after.
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <unistd.h>

#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "app/message_catalog.h"
#include "database/companion_files.h"
#include "database/game_io.h"
#include "dialogs/select_game_dialog.h"
#include "support/generated_games.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace velmora;

double Ms(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// Answers every question No and shows no window: only the list is timed.
class SilentServices : public dialogs::DialogService {
  public:
    dialogs::SelectGameResult SelectGame(const dialogs::SelectGameRequest&) override { return {}; }
    dialogs::SearchGamesResult SearchGames(const dialogs::SearchGamesRequest& r) override {
        return {false, false, r.filter};
    }
    dialogs::GameDetailsResult GameDetails(const dialogs::GameDetailsRequest&) override {
        return {};
    }
    dialogs::OptionsResult Options(const dialogs::OptionsRequest&) override { return {}; }
    std::optional<chess::GuiPosition> SetupPosition(const chess::GuiPosition&) override {
        return std::nullopt;
    }
    chess::PieceCode Promotion(bool, const chess::GuiPosition&) override { return 0; }
    game::AddMoveAnswer AddMove(const game::MoveNode&) override { return {}; }
    int SelectLine(const game::MoveNode&, const chess::GuiPosition&) override { return -1; }
    bool EditComment(game::GameTree&, game::MoveNode&) override { return false; }
    void ShowMessage(std::u16string_view) override {}
    bool AskYesNo(std::u16string_view, std::u16string_view) override { return false; }
    std::optional<std::string> OpenDatabaseFile(std::u16string_view) override {
        return std::nullopt;
    }
    std::optional<std::string> SaveDatabaseFile(std::u16string_view) override {
        return std::nullopt;
    }
    void About(const dialogs::AboutInfo&) override {}
    int ChooseLanguage(const app::LanguageChoice&) override { return -1; }
};

// Until every posted paint has been done.
void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Opens the database and the dialog and paints it: the time until the list is on screen.
double OpenList(const std::string& file, const app::MessageCatalog& catalog,
                dialogs::DialogService& services, database::GameDatabase& db,
                std::unique_ptr<dialogs::SelectGameDialog>& dialog) {
    const auto start = Clock::now();
    if (!db.OpenDatabase(file)) return -1;
    dialog = std::make_unique<dialogs::SelectGameDialog>(
        dialogs::SelectGameRequest{db, {true, true, true, true}, {60, 132, 110, 40, 38}}, catalog,
        services);
    dialog->show();
    dialog->List().viewport()->repaint();
    Settle();
    return Ms(start);
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    std::uint64_t games = 1'000'000;
    std::string file;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--games") && i + 1 < argc) {
            games = std::strtoull(argv[++i], nullptr, 10);
        } else if (!std::strcmp(argv[i], "--file") && i + 1 < argc) {
            file = argv[++i];
            keep = true;
        } else {
            std::cerr << "usage: bench-game-list [--games N] [--file PATH]\n";
            return 2;
        }
    }
    if (file.empty()) {
        file = (std::filesystem::temp_directory_path() /
                ("bench-game-list-" + std::to_string(::getpid()) + ".pgn"))
                   .string();
        if (!bench::WriteGamesOfCount(file, games)) {
            std::cerr << "bench-game-list: cannot write " << file << "\n";
            return 1;
        }
    }
    const auto index = database::IndexPathFor(file);
    app::MessageCatalog catalog;
    catalog.Load(std::filesystem::path(VELMORA_ASSETS) / "English.msg");
    SilentServices services;

    if (index) std::filesystem::remove(*index);
    database::GameDatabase first;
    std::unique_ptr<dialogs::SelectGameDialog> dialog;
    const double withoutIndex = OpenList(file, catalog, services, first, dialog);
    dialog.reset();

    database::GameDatabase db;
    const double withIndex = OpenList(file, catalog, services, db, dialog);
    if (withoutIndex < 0 || withIndex < 0) {
        std::cerr << "bench-game-list: cannot open " << file << "\n";
        return 1;
    }
    auto start = Clock::now();
    dialog->List().scrollToBottom();
    dialog->List().viewport()->repaint();
    Settle();
    const double scroll = Ms(start);
    const QString last = dialog->Model().index(dialog->Model().rowCount() - 1, 0).data().toString();

    db.searchFilter.white = "Capablanca";
    db.searchFilter.ignoreColors = 0;
    db.searchFilter.whiteWins = 1;
    start = Clock::now();
    const std::size_t found = database::RunLocalSearch(db);
    const double search = Ms(start);

    std::printf("file: %s, %d games\n", file.c_str(), db.NumberOfGames());
    std::printf("  %-44s %9.1f ms\n", "open the list without an index (builds it)", withoutIndex);
    std::printf("  %-44s %9.1f ms\n", "open the list with its index", withIndex);
    std::printf("  %-44s %9.1f ms   (last row: game %s)\n", "scroll to the last row", scroll,
                last.toUtf8().constData());
    std::printf("  %-44s %9.1f ms   (%zu games)\n", "search White Capablanca, 1-0", search, found);
    dialog.reset();
    if (!keep) {
        std::filesystem::remove(file);
        if (index) std::filesystem::remove(*index);
    }
    return 0;
}
