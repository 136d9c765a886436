// The Select Game list on real files, driven with real clicks: its columns
// and widths, deleting, searching, a file changed by another program, and
// the virtual list of a large database read only where it is shown.
#include "dialogs/select_game_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <fstream>

#include "app/message_catalog.h"
#include "database/game_io.h"
#include "dialogs/scripted_services.h"
#include "support/command.h"
#include "support/temp_dir.h"

namespace velmora::dialogs {
namespace {

using testing::ClickBox;

using testing::ScriptedServices;
using views::GameListModel;

// Builds one complete PGN game with CRLF line ends. Event, site, date and moves are the same for
// all games, so tests tell them apart by the players; the row test relies on "Club" and on the
// year 2001. The result goes into both the tag and the end of the moves, which must agree.
std::string Game(const std::string& white, const std::string& black, const char* result = "1-0") {
    return "[Event \"Club\"]\r\n[Site \"Here\"]\r\n[Date \"2001.02.03\"]\r\n[White \"" + white +
           "\"]\r\n[Black \"" + black + "\"]\r\n[Result \"" + result + "\"]\r\n\r\n1. e4 e5 " +
           result + "\r\n\r\n";
}

class SelectGame : public ::testing::Test {
  protected:
    SelectGame() { catalog.Load(std::filesystem::path(VELMORA_ASSETS) / "English.msg"); }

    // Writes the file and opens it, so the database knows the games before a dialog is made. A
    // failed ASSERT leaves only this helper, not the test that called it.
    void Write(const std::string& text) {
        test_support::WriteBytes(file, text);
        ASSERT_TRUE(database.OpenDatabase(file));
    }
    // Flags say which optional columns start out shown, and the five widths are in column order,
    // with the players second and the event third. The dialog works on the fixture's own database
    // and services, so a test can change the script while the dialog is open and look at the
    // database afterwards. The exposure check is an EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    std::unique_ptr<SelectGameDialog> Open(std::array<bool, 4> flags = {true, true, true, true}) {
        auto dialog = std::make_unique<SelectGameDialog>(
            SelectGameRequest{database, flags, {30, 132, 110, 40, 38}}, catalog, services);
        dialog->resize(700, 500);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }
    // Asks the model and not the view, so it also works for rows that are scrolled out of sight.
    static QString Cell(SelectGameDialog& dialog, int row, int column) {
        return dialog.Model().index(row, column).data().toString();
    }
    // visualRect() is in viewport coordinates, so the click must go to the viewport and not to the
    // table. The row has to be in view for the click to reach it.
    static void ClickRow(SelectGameDialog& dialog, int row) {
        QTableView& list = dialog.List();
        const QRect rect = list.visualRect(dialog.Model().index(row, GameListModel::PlayersColumn));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rect.center());
    }

    // The order of these members matters: file is built from dir, and since members are destroyed
    // in reverse, the database goes away before the directory that holds its file.
    test_support::TempDir dir{"velmora-select"};
    std::string file = dir.File("games.pgn");
    app::MessageCatalog catalog;
    database::GameDatabase database;
    ScriptedServices services;
};

TEST_F(SelectGame, HidingEveryOptionalColumnKeepsThePlayersAndTheLastWidths) {
    Write(Game("Anna", "Bert") + Game("Cleo", "Dirk"));
    auto dialog = Open();
    dialog->List().setColumnWidth(GameListModel::EventColumn, 77);
    dialog->List().setColumnWidth(GameListModel::PlayersColumn, 150);
    // All four boxes start ticked, so one click on each hides its column. The players column has
    // no box and cannot be hidden.
    for (int flag = 0; flag < 4; ++flag) ClickBox(dialog->ColumnBox(flag));
    for (int column = 0; column < GameListModel::ColumnCount; ++column)
        EXPECT_EQ(dialog->List().isColumnHidden(column), column != GameListModel::PlayersColumn)
            << column;
    // Alone, the players fill the list; the width saved is the user's.
    EXPECT_GE(dialog->List().columnWidth(GameListModel::PlayersColumn),
              dialog->List().viewport()->width() - 4);
    // The widths are reported even when the dialog is cancelled. The result must hold 150 for the
    // players, not the stretched width they have at this moment.
    dialog->reject();
    const SelectGameResult result = dialog->Result();
    EXPECT_FALSE(result.accepted);
    EXPECT_EQ(result.columnWidths, (std::array<std::int32_t, 5>{30, 150, 77, 40, 38}));

    // Shown again, a column comes back with its width.
    auto again = Open({false, false, false, false});
    ClickBox(again->ColumnBox(2));  // Event
    EXPECT_FALSE(again->List().isColumnHidden(GameListModel::EventColumn));
    EXPECT_EQ(again->List().columnWidth(GameListModel::EventColumn), 110);
    // The players make room for it: every shown column is in view.
    int shown = 0;
    for (int column = 0; column < GameListModel::ColumnCount; ++column)
        if (!again->List().isColumnHidden(column)) shown += again->List().columnWidth(column);
    EXPECT_LE(shown, again->List().viewport()->width());
    again->accept();
    EXPECT_EQ(again->Result().flags, (std::array<bool, 4>{false, false, true, false}));
}

TEST_F(SelectGame, RowsShowNumberPlayersEventYearAndShortResult) {
    // Rows count from 0 and games from 1, so row 1 shows number 2. The date 2001.02.03 is cut to
    // its year and 1/2-1/2 to its first half.
    Write(Game("Anna", "Bert") + Game("Cleo", "Dirk", "1/2-1/2"));
    auto dialog = Open();
    EXPECT_EQ(dialog->Model().rowCount(), 2);
    EXPECT_EQ(Cell(*dialog, 1, GameListModel::NumberColumn), QStringLiteral("2"));
    EXPECT_EQ(Cell(*dialog, 1, GameListModel::PlayersColumn), QStringLiteral("Cleo - Dirk"));
    EXPECT_EQ(Cell(*dialog, 1, GameListModel::EventColumn), QStringLiteral("Club"));
    EXPECT_EQ(Cell(*dialog, 1, GameListModel::DateColumn), QStringLiteral("2001"));
    EXPECT_EQ(Cell(*dialog, 1, GameListModel::ResultColumn), QStringLiteral("1/2"));
}

TEST_F(SelectGame, DoubleClickLoadsTheRowsGameAndTheCurrentGameIsSelected) {
    Write(Game("Anna", "Bert") + Game("Cleo", "Dirk") + Game("Emil", "Fred"));
    // Game numbers start at 1, so game 3 is expected as the selected row 2. In the same way the
    // double click on row 1 below answers game 2.
    database.currentGame = 3;
    auto dialog = Open();
    EXPECT_EQ(dialog->List().currentIndex().row(), 2);
    QTableView& list = dialog->List();
    const QRect rect = list.visualRect(dialog->Model().index(1, GameListModel::PlayersColumn));
    // A double click as the window system delivers it: a click, then the
    // second press as a double click.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(dialog->Result().accepted);
    EXPECT_EQ(dialog->Result().game, 2);
}

TEST_F(SelectGame, DeletingRefreshesTheCountAndRebuildsAnActiveFilter) {
    Write(Game("Anna", "Bert") + Game("Cleo", "Dirk") + Game("Anna", "Emil") + Game("Fred", "Gus"));
    database.searchFilter.white = "Anna";
    // With colours respected, "Anna" matches as White alone and finds games 1 and 3.
    database.searchFilter.ignoreColors = 0;
    ASSERT_EQ(database::RunLocalSearch(database), 2u);
    // The test switches the filter on itself after the search has filled the result list; the
    // dialog then opens with two rows and its box ticked.
    database.filterActive = true;
    auto dialog = Open();
    ASSERT_EQ(dialog->Model().rowCount(), 2);
    EXPECT_TRUE(dialog->FilterBox().isChecked());

    // With this box ticked, a click on a row asks to delete its game. It stays ticked for the rest
    // of the test, so the later row clicks delete too.
    ClickBox(dialog->DeleteBox());
    services.answers = {false};
    ClickRow(*dialog, 0);
    ASSERT_EQ(services.questions.size(), 1u);
    // The newline in the search text checks that the names start a line of their own in the
    // question.
    EXPECT_NE(services.questions[0].find(u"\nAnna - Bert"), std::u16string::npos);
    EXPECT_EQ(database.NumberOfGames(), 4);  // No deletes nothing

    // Each question takes one answer off the front of the script, and an empty script means No, so
    // a new answer is needed before each deletion that should go ahead.
    services.answers = {true};
    ClickRow(*dialog, 0);
    EXPECT_EQ(database.NumberOfGames(), 3);
    // The other Anna game moved from 3 to 2; the filtered list knows it.
    ASSERT_EQ(dialog->Model().rowCount(), 1);
    EXPECT_EQ(dialog->Model().GameAt(0), 2);
    EXPECT_EQ(Cell(*dialog, 0, GameListModel::PlayersColumn), QStringLiteral("Anna - Emil"));
    // Reads the file back from disk: the game must be gone from the file itself and not just from
    // the index.
    EXPECT_EQ(test_support::ReadBytes(file).find("Bert"), std::string::npos);

    // Without the filter every game is listed, and a deletion shows at once.
    ClickBox(dialog->FilterBox());
    EXPECT_EQ(dialog->Model().rowCount(), 3);
    services.answers = {true};
    // Three games are left, Cleo, Anna and Fred, so row 2 is Fred's. After it goes, Anna - Emil
    // must still be in row 1.
    ClickRow(*dialog, 2);
    EXPECT_EQ(dialog->Model().rowCount(), 2);
    EXPECT_EQ(Cell(*dialog, 1, GameListModel::PlayersColumn), QStringLiteral("Anna - Emil"));
}

TEST_F(SelectGame, ASearchWithoutResultSaysSoAndClearsTheFilterBox) {
    Write(Game("Anna", "Bert") + Game("Cleo", "Dirk"));
    auto dialog = Open();
    database::SearchFilter nobody;
    nobody.white = "Nobody";
    // Stands for the user filling in the search form and pressing OK; without an answer the
    // scripted form reports a cancel.
    services.searchAnswer = nobody;
    QTest::mouseClick(&dialog->SearchButton(), Qt::LeftButton);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0], catalog.Text(app::MessageKey::NoGamesFound));
    EXPECT_FALSE(dialog->FilterBox().isChecked());
    EXPECT_FALSE(database.filterActive);
    EXPECT_EQ(dialog->Model().rowCount(), 2);
    EXPECT_EQ(database.searchFilter.white, "Nobody");  // kept for the next search

    // A search that finds games lists only them; the filter box with an
    // empty result list opens the form.
    database::SearchFilter cleo;
    // Written in lower case and cut short on purpose for the check: it still has to find "Cleo",
    // game 2.
    cleo.white = "cle";
    services.searchAnswer = cleo;
    ClickBox(dialog->FilterBox());
    EXPECT_EQ(services.searchRequests.size(), 2u);
    // The form is opened with the filter of the failed search, so the user can correct it instead
    // of starting over.
    EXPECT_EQ(services.searchRequests[1].white, "Nobody");
    EXPECT_TRUE(dialog->FilterBox().isChecked());
    ASSERT_EQ(dialog->Model().rowCount(), 1);
    EXPECT_EQ(dialog->Model().GameAt(0), 2);
    EXPECT_FALSE(services.progressLabels.empty());
    // Each progress display that was begun must also be ended, including the one of the search
    // that found nothing.
    EXPECT_EQ(services.progressEnded, static_cast<int>(services.progressLabels.size()));
}

TEST_F(SelectGame, ACancelledSearchLeavesTheListAsItWas) {
    std::string text;
    // Half of the games, those with an odd i, have Anna as White. If the search ran to its end it
    // would find 1500, and the checks for an empty result would fail.
    for (int i = 0; i < 3000; ++i) text += Game(i % 2 ? "Anna" : "Bert", "Cleo");
    Write(text);
    database::SearchFilter anna;
    anna.white = "Anna";
    anna.ignoreColors = 0;
    services.searchAnswer = anna;
    // The script's first progress step already answers no, since 1 < 1 is false. The test depends
    // on the search reporting at least one step while it works.
    services.cancelAfterSteps = 1;
    auto dialog = Open();
    QTest::mouseClick(&dialog->SearchButton(), Qt::LeftButton);
    EXPECT_FALSE(database.filterActive);
    EXPECT_TRUE(database.filteredGames.empty());
    EXPECT_EQ(dialog->Model().rowCount(), 3000);
    EXPECT_FALSE(database.CancelRequested());  // cleared for the next work
}

TEST_F(SelectGame, AFileAnotherProgramAppendedToIsIndexedBeforeItsRowsShow) {
    Write(Game("Anna", "Bert") + Game("Cleo", "Dirk"));
    {
        // The inner block closes the stream, and so flushes the new game to disk, before the
        // dialog looks at the file. Binary mode keeps the CRLF line ends as they are.
        std::ofstream out(file, std::ios::binary | std::ios::app);
        out << Game("Emil", "Fred");
    }
    auto dialog = Open();
    ASSERT_EQ(dialog->Model().rowCount(), 3);
    EXPECT_EQ(Cell(*dialog, 2, GameListModel::PlayersColumn), QStringLiteral("Emil - Fred"));
    // Changed while the list is open: the rows follow once it is noticed.
    {
        std::ofstream out(file, std::ios::binary | std::ios::app);
        out << Game("Gus", "Hans");
    }
    dialog->Model().Reload();  // the cache forgotten, so rows are read again
    // The text is not used: reading a row is what gives the model a chance to notice that the file
    // has changed. The wait then runs the event loop before the rows are counted.
    Cell(*dialog, 0, GameListModel::PlayersColumn);
    QTest::qWait(50);
    EXPECT_EQ(dialog->Model().rowCount(), 4);
    EXPECT_EQ(Cell(*dialog, 3, GameListModel::PlayersColumn), QStringLiteral("Gus - Hans"));
}

TEST_F(SelectGame, ALargeDatabaseIsReadOnlyWhereItIsShownAndMatchesTheTool) {
    constexpr int Games = 200000;
    {
        std::ofstream out(file, std::ios::binary);
        const char* results[] = {"1-0", "0-1", "1/2-1/2", "*"};
        // Values follow from the game number, so neighbouring rows differ and a row read from the
        // wrong place shows. Game 1 is "Open 1", 1951, W1 - B1, 0-1; game 200000 is "Open 83",
        // 1960, W200000 - B0, 1-0.
        for (int i = 1; i <= Games; ++i)
            out << "[Event \"Open " << i % 97 << "\"]\n[Date \"" << 1950 + i % 70
                << ".01.01\"]\n[White \"W" << i << "\"]\n[Black \"B" << i % 1000
                << "\"]\n[Result \"" << results[i % 4] << "\"]\n\n1. d4 " << results[i % 4]
                << "\n\n";
    }
    ASSERT_TRUE(database.OpenDatabase(file));
    ASSERT_EQ(database.NumberOfGames(), Games);

    // Made by hand instead of through Open(), because the counting reader must be in place before
    // the dialog is shown and reads its first rows.
    auto dialog = std::make_unique<SelectGameDialog>(
        SelectGameRequest{database, {true, true, true, true}, {60, 132, 110, 40, 38}}, catalog,
        services);
    int reads = 0;
    // Counts the call and passes it on to the ordinary header reader, so the rows still show real
    // data.
    dialog->Model().SetHeaderReader([&](std::int32_t game, game::GameHeader& header) {
        ++reads;
        return database::ReadGameHeader(database, game, header);
    });
    dialog->resize(700, 500);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    QTest::qWait(20);
    // The most rows that can be in view: the whole ones that fit plus two for rows cut off at the
    // top and bottom. A viewport of 410 pixels with rows of 20 gives 20 + 2 = 22. Staying within
    // this also means that a shown row is not read again for each of its columns.
    const int shownRows = dialog->List().viewport()->height() /
                              dialog->List().verticalHeader()->defaultSectionSize() +
                          2;
    EXPECT_GT(reads, 0);
    EXPECT_LE(reads, shownRows);
    // Counted afresh, so the limit applies to the jump alone: the rows passed over on the way to
    // the bottom must not be read.
    reads = 0;
    dialog->List().scrollToBottom();
    QTest::qWait(20);
    EXPECT_GT(reads, 0);
    EXPECT_LE(reads, shownRows);

    // The second half compares the list with the command line tool's reading of the same file. It
    // is skipped when the tool is absent, but the read counts above have been checked by then.
    const std::string tool = std::string(VELMORA_BINARY_DIR) + "/tools/velmora-pgn/velmora-pgn";
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << "velmora-pgn is not built";
    const auto run = test_support::RunCommand(tool + " list " + test_support::ShellQuote(file));
    ASSERT_EQ(run.status, 0);
    const auto lines = test_support::Lines(run.out);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(Games));
    // Both ends and the middle are enough to reveal a shift by one or an index that drifts in a
    // long file.
    for (int row : {0, 1, Games / 2, Games - 2, Games - 1}) {
        SCOPED_TRACE(row);
        // The tool prints one line per game, in file order: number, White, Black, result, date,
        // event. It gives the full result and date, so both are shortened below the way the list
        // shortens them.
        const QStringList fields = QString::fromStdString(lines[row]).split(QLatin1Char('\t'));
        ASSERT_EQ(fields.size(), 6);
        EXPECT_EQ(Cell(*dialog, row, GameListModel::NumberColumn), fields[0]);
        EXPECT_EQ(Cell(*dialog, row, GameListModel::PlayersColumn), fields[1] + " - " + fields[2]);
        QString result = fields[3];
        if (result == QStringLiteral("1/2-1/2")) result = QStringLiteral("1/2");
        EXPECT_EQ(Cell(*dialog, row, GameListModel::ResultColumn), result);
        EXPECT_EQ(Cell(*dialog, row, GameListModel::DateColumn), fields[4].left(4));
        EXPECT_EQ(Cell(*dialog, row, GameListModel::EventColumn), fields[5]);
    }
}

}  // namespace
}  // namespace velmora::dialogs
