// The Game Details form with real widgets: the suggested names, the tag
// selector, the round trip of every field through a saved PGN, and the save
// mode's questions (a replace answered No writes nothing).
#include "dialogs/game_details_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/message_catalog.h"
#include "database/game_io.h"
#include "dialogs/scripted_services.h"
#include "game/pgn_line_reader.h"
#include "support/temp_dir.h"

namespace velmora::dialogs {
namespace {

using testing::ClickBox;

using testing::ScriptedServices;

// The second game carries a tag that the dialog has no field of its own for, and neither game has
// a round or ratings. The tests count on these gaps.
constexpr const char* kGames =
    "[Event \"Club\"]\r\n[Site \"Here\"]\r\n[Date \"2001.02.03\"]\r\n[White \"Anna\"]\r\n"
    "[Black \"Bert\"]\r\n[Result \"1-0\"]\r\n\r\n1. e4 e5 1-0\r\n\r\n"
    "[Event \"Club\"]\r\n[Site \"Here\"]\r\n[Date \"2001.02.04\"]\r\n[White \"Cleo\"]\r\n"
    "[Black \"Dirk\"]\r\n[Result \"0-1\"]\r\n[Annotator \"Zed\"]\r\n\r\n1. d4 d5 0-1\r\n\r\n";

// Each test gets its own directory, a database opened on the two games, the English texts and
// scripted answers in place of message boxes. The dialogs work on these members, so a dialog has
// to be destroyed before the fixture, which holds for those kept in a test body.
class GameDetails : public ::testing::Test {
  protected:
    GameDetails() {
        catalog.Load(std::filesystem::path(VELMORA_ASSETS) / "English.msg");
        test_support::WriteBytes(file, kGames);
        // EXPECT and not ASSERT, because the fatal form returns from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(database.OpenDatabase(file));
    }
    std::unique_ptr<GameDetailsDialog> Open(const game::GameHeader& header, bool saveMode,
                                            bool engineWhite = false) {
        GameDetailsRequest request;
        request.header = header;
        request.saveMode = saveMode;
        request.database = &database;
        request.engineWhite = engineWhite;
        request.engineName = catalog.Text(app::MessageKey::Velmora);
        request.playerName = catalog.Text(app::MessageKey::Player);
        auto dialog = std::make_unique<GameDetailsDialog>(request, catalog, services);
        // Shown without its own event loop, so the call returns at once and the test goes on to
        // click and type. The visibility checks also need a dialog that is shown.
        dialog->show();
        return dialog;
    }
    // Goes through the real button, so the dialog's own checks and questions run as they do for a
    // user. The outcome is read from result() afterwards.
    static void ClickOk(GameDetailsDialog& dialog) {
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    }
    static QStringList Items(const QComboBox& box) {
        QStringList items;
        for (int i = 0; i < box.count(); ++i) items << box.itemText(i);
        return items;
    }

    test_support::TempDir dir{"velmora-details"};
    // Needs dir, so it must stay declared after it: members are initialised in the order of
    // declaration.
    std::string file = dir.File("games.pgn");
    app::MessageCatalog catalog;
    database::GameDatabase database;
    ScriptedServices services;
};

TEST_F(GameDetails, EmptyPlayersGetTheTitleNamesAndTheListsOfferEachNameOnce) {
    game::GameHeader header;
    header.black = "Kasparov";
    // The engine plays White here. The empty White field therefore takes the engine's name, while
    // Black keeps the name from the header.
    auto dialog = Open(header, false, true);
    EXPECT_EQ(dialog->WhiteField().currentText(), QStringLiteral("Velmora"));
    // The engine's name is both the suggestion for White and an offered name, yet it stands in the
    // list once. Both boxes offer the same three names in the same order.
    const QStringList wanted{QStringLiteral("Velmora"), QStringLiteral("Kasparov"),
                             QStringLiteral("Player")};
    EXPECT_EQ(Items(dialog->WhiteField()), wanted);
    EXPECT_EQ(Items(dialog->BlackField()), wanted);
    // Outside save mode the database field is hidden.
    EXPECT_FALSE(dialog->DatabaseName().isVisible());
    EXPECT_FALSE(dialog->ReplaceBox().isVisible());
}

TEST_F(GameDetails, EveryFieldAndAFurtherTagReachTheSavedGameAndReadBack) {
    game::ChessGame game;
    ASSERT_TRUE(database::LoadGame(database, game, 2).ok);
    auto dialog = Open(game.header, true);
    EXPECT_EQ(dialog->DatabaseName().text().toStdString(), file);
    // Tags that the loaded game brings along are listed after the standard ones, here at index 3,
    // behind the round and the two ratings.
    EXPECT_EQ(Items(dialog->TagSelector()).last(), QStringLiteral("Annotator"));
    dialog->WhiteField().setEditText(QStringLiteral("Émile"));
    dialog->BlackField().setEditText(QStringLiteral("Fred"));
    dialog->EventField().setText(QStringLiteral("Open"));
    dialog->SiteField().setText(QStringLiteral("Biel"));
    dialog->DateField().setText(QStringLiteral("1999.12.31"));
    dialog->ResultField().setCurrentIndex(1);
    // One value field serves for all tags. A change of the selector must store what was typed for
    // the old tag before it shows the value of the new one.
    dialog->TagValue().setText(QStringLiteral("7"));  // Round, selected first
    dialog->TagSelector().setCurrentIndex(1);
    EXPECT_TRUE(dialog->TagValue().text().isEmpty());
    dialog->TagValue().setText(QStringLiteral("2650"));
    dialog->TagSelector().setCurrentIndex(2);
    dialog->TagValue().setText(QStringLiteral("2590"));
    dialog->TagSelector().setCurrentIndex(3);
    // The value read from the file must appear without having been typed here.
    EXPECT_EQ(dialog->TagValue().text(), QStringLiteral("Zed"));
    dialog->TagValue().setText(QStringLiteral("Velmora 2"));
    // Going back shows that the first value was kept, and leaving index 3 also stores the new text
    // for that tag.
    dialog->TagSelector().setCurrentIndex(0);
    EXPECT_EQ(dialog->TagValue().text(), QStringLiteral("7"));
    ClickOk(*dialog);
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    // The replace box was not ticked, so the game is to be added as a new one.
    EXPECT_FALSE(dialog->Replace());

    // The dialog hands back a header and does not touch the game, so the caller has to take it
    // over before saving.
    game.header = dialog->Header();
    ASSERT_TRUE(database::SaveGame(database, game));
    // Two games were in the file, so the saved one is number 3.
    ASSERT_EQ(database.NumberOfGames(), 3);
    game::ChessGame back;
    ASSERT_TRUE(database::LoadGame(database, back, 3).ok);
    const game::GameHeader& h = back.header;
    // These two bytes are the UTF-8 form of the accented letter typed above, so the name survived
    // the way through the file unchanged.
    EXPECT_EQ(h.white, "\xC3\x89mile");
    EXPECT_EQ(h.black, "Fred");
    EXPECT_EQ(h.event, "Open");
    EXPECT_EQ(h.site, "Biel");
    EXPECT_EQ(h.date, "1999.12.31");
    EXPECT_EQ(h.result, game::ResultDraw);
    EXPECT_EQ(h.round, "7");
    EXPECT_EQ(h.whiteElo, 2650);
    EXPECT_EQ(h.blackElo, 2590);
    // Find gives a null pointer for a missing tag, so this has to be fatal before the value is
    // read.
    ASSERT_NE(h.otherTags.Find("Annotator"), nullptr);
    EXPECT_EQ(*h.otherTags.Find("Annotator"), "Velmora 2");
}

TEST_F(GameDetails, ReplaceAnsweredNoKeepsTheDialogOpenAndTheFileUnchanged) {
    game::ChessGame game;
    ASSERT_TRUE(database::LoadGame(database, game, 1).ok);
    const std::string before = test_support::ReadBytes(file);
    auto dialog = Open(game.header, true);
    ASSERT_TRUE(dialog->ReplaceBox().isVisible());
    // Ticking the box asks nothing yet; the question comes with OK.
    ClickBox(dialog->ReplaceBox());
    dialog->EventField().setText(QStringLiteral("Changed"));
    services.answers = {false};
    ClickOk(*dialog);
    ASSERT_EQ(services.questions.size(), 1u);
    // The question names the players of the game in the database that would be lost.
    EXPECT_EQ(services.questions[0],
              catalog.Text(app::MessageKey::ReplaceThisGame) + u"\nAnna - Bert");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(test_support::ReadBytes(file), before);

    // The box is still ticked after the No, so a second OK asks again and this time gets a Yes.
    services.answers = {true};
    ClickOk(*dialog);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(dialog->Replace());
}

TEST_F(GameDetails, SaveModeAsksForADatabaseAndMakesANewOne) {
    // Has no file opened yet. Declared before the dialog, which holds a pointer to it, so that it
    // is destroyed after it.
    database::GameDatabase none;
    GameDetailsRequest request;
    request.saveMode = true;
    request.database = &none;
    GameDetailsDialog dialog(request, catalog, services);
    dialog.show();
    EXPECT_FALSE(dialog.ReplaceBox().isVisible());
    ClickOk(dialog);
    // OK without a database gives a message and leaves the dialog open, so a database can still be
    // chosen.
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0], catalog.Text(app::MessageKey::PleaseEnterDBName));
    EXPECT_TRUE(dialog.isVisible());

    // No to "save in an old database": a new file is made and chosen.
    services.answers = {false};
    services.saveFile = dir.File("new.pgn");
    QTest::mouseClick(&dialog.DatabaseButton(), Qt::LeftButton);
    EXPECT_EQ(none.fileName, dir.File("new.pgn"));
    EXPECT_EQ(dialog.DatabaseName().text().toStdString(), dir.File("new.pgn"));
    // The file is made as soon as the button is used, not when OK is pressed.
    EXPECT_TRUE(std::filesystem::exists(dir.File("new.pgn")));
    // The same click that was refused above is accepted now that a database is chosen.
    ClickOk(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace velmora::dialogs
