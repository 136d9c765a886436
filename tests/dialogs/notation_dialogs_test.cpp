// The Comment, Add Move and Select Line dialogs driven with real clicks and
// keys, over a real game tree.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/app_config.h"
#include "app/message_catalog.h"
#include "dialogs/add_move_dlg.h"
#include "dialogs/comment_dlg.h"
#include "dialogs/select_line_dlg.h"
#include "game/chess_game.h"
#include "game/comment_edit.h"
#include "game/game_test_support.h"
#include "game/notation_text.h"
#include "views/board_art.h"
#include "views/board_wnd.h"

namespace velmora::dialogs {
namespace {

class NotationDialogs : public ::testing::Test {
  protected:
    // The dialogs take their wording from the real English catalog, so the expected strings in
    // these tests depend on that asset file.
    NotationDialogs() { catalog.Load(std::filesystem::path(VELMORA_ASSETS) / "English.msg"); }

    // Clicks row `row` of a list.
    static void ClickRow(QListWidget* list, int row) {
        QListWidgetItem* item = list->item(row);
        ASSERT_NE(item, nullptr);
        // The click goes to the viewport because a list's item rectangles are in viewport
        // coordinates, and the viewport is the widget that receives its mouse events.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(item).center());
    }
    // Runs `dialog` modally while `act` plays the user once it is shown.
    static int Exec(QDialog& dialog, std::function<void()> act) {
        // Queued before exec blocks, then run by exec's own event loop. The lambda keeps a copy of
        // act but refers to the dialog, which outlives the call.
        QTimer::singleShot(0, &dialog, [&dialog, act] {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            act();
            // A dialog the act left open is a failed case, not a hung test.
            if (dialog.isVisible()) {
                ADD_FAILURE() << "the dialog stayed open";
                // Ends exec with -1, which is neither Accepted (1) nor Rejected (0), so a result
                // check in the test fails as well.
                dialog.done(-1);
            }
        });
        return dialog.exec();
    }

    app::MessageCatalog catalog;
    game::ChessGame game;
};

// --- Comment -------------------------------------------------------------------

TEST_F(NotationDialogs, CommentSelectsTheMovesAnnotationsExclamationIsNotDouble) {
    // Play leaves the game on the last move, so Current is e5 and its parent is e4.
    game::testing::Play(game, "e4 e5");
    game::MoveNode& e5 = *game.Current();
    game::MoveNode& e4 = *e5.parent;
    // The three codes are preselected one per list: 1 shows as "!", 18 as "+-" and 145 as "RR". An
    // exact text comparison tells "!" from "!!".
    e4.nagMove = 1;
    e4.nagPosition = 18;
    e4.nagPrefix = 145;
    e4.comment = "strong";
    CCommentDlg dialog(e4, catalog);
    EXPECT_EQ(dialog.MoveLabel()->text(), QStringLiteral("1.e4"));
    EXPECT_EQ(dialog.List(0)->currentText(), QStringLiteral("!"));
    EXPECT_EQ(dialog.List(1)->currentText(), QStringLiteral("+-"));
    EXPECT_EQ(dialog.List(2)->currentText(), QStringLiteral("RR"));
    EXPECT_EQ(dialog.TextEdit()->toPlainText(), QStringLiteral("strong"));
    EXPECT_EQ(dialog.List(0)->count(), 9);
    EXPECT_EQ(dialog.List(1)->count(), 16);
    EXPECT_EQ(dialog.List(2)->count(), 7);
    // A Black move is labelled with three dots after the move number. The temporary dialog is
    // never shown; building it is enough to fill the label.
    EXPECT_EQ(CCommentDlg(e5, catalog).MoveLabel()->text(), QStringLiteral("1...e5"));
}

TEST_F(NotationDialogs, CommentOkStoresTheChoicesAndKeepsAnAnnotationItDoesNotList) {
    game::testing::Play(game, "d4 d5");
    game::MoveNode& d5 = *game.Current();
    d5.nagMove = 7;  // "forced move": no entry of the first list
    CCommentDlg dialog(d5, catalog);
    // An unlisted code leaves the list without a selection. That lets OK tell "not touched" from a
    // real choice and keep the 7, as checked below.
    EXPECT_EQ(dialog.List(0)->currentIndex(), -1);
    const int result = Exec(dialog, [&dialog] {
        // "=" is the fifth entry of the second list.
        dialog.List(1)->setFocus();
        // The list starts on its first entry, since d5 has no position code yet. Four steps down
        // lead from index 0 to index 4, which is stored as 11.
        for (int i = 0; i < 4; ++i) QTest::keyClick(dialog.List(1), Qt::Key_Down);
        QTest::keyClicks(dialog.TextEdit(), QStringLiteral("solid"));
        auto* box = dialog.findChild<QDialogButtonBox*>();
        QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    ASSERT_EQ(result, QDialog::Accepted);
    // Accepting the dialog does not write to the tree by itself here: the test applies the edit it
    // hands over, and the checks on d5 follow that call.
    game::ApplyCommentEdit(game.tree, d5, dialog.Edit());
    EXPECT_EQ(d5.nagMove, 7);
    EXPECT_EQ(d5.nagPosition, 11);
    EXPECT_EQ(d5.nagPrefix, 0);
    EXPECT_EQ(d5.comment, "solid");
    // The move code comes out before the position code, then the comment in braces. The prefix
    // code of 0 writes nothing.
    EXPECT_EQ(game::BuildMoveTextPgn(game.tree), "1.d4 d5 $7 $11 {solid} ");
}

TEST_F(NotationDialogs, CommentCancelLeavesTheMoveAlone) {
    game::testing::Play(game, "e4");
    CCommentDlg dialog(*game.Current(), catalog);
    const int result = Exec(dialog, [&dialog] {
        // Text is typed before Escape so that there is something to discard.
        QTest::keyClicks(dialog.TextEdit(), QStringLiteral("lost"));
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_TRUE(game.Current()->comment.empty());
}

// --- Add Move ------------------------------------------------------------------

// The game record asks through this; the user clicks a row, then a button.
class ClickingAddMove : public game::AddMoveDialog {
  public:
    // Keeps a reference to the catalog and the bare pointer to the button name, so both must
    // outlive this object. The name is the button's Qt object name, not its caption.
    ClickingAddMove(const app::MessageCatalog& catalog, int row, const char* button)
        : catalog_(catalog), row_(row), button_(button) {}
    // Called by the game while it plays a move. It builds the real dialog on the current node,
    // notes the offered lines, lets a queued lambda click, and returns the dialog's answer once
    // exec ends.
    game::AddMoveAnswer Ask(const game::MoveNode& current) override {
        CAddMoveDlg dialog(current, catalog_);
        shownLines.clear();
        for (int i = 0; i < dialog.Lines()->count(); ++i)
            shownLines.push_back(dialog.Lines()->item(i)->text().toStdString());
        auto* button = dialog.findChild<QPushButton*>(QString::fromLatin1(button_));
        EXPECT_NE(button, nullptr) << button_;
        QTimer::singleShot(0, &dialog, [&dialog, button, this] {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            QListWidget* list = dialog.Lines();
            // The row is clicked before the button, because the answer can depend on the selected
            // line: "overwrite" with row 1 replaces 1.d4.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(row_)).center());
            if (button) QTest::mouseClick(button, Qt::LeftButton);
            // Without this, a click that failed to close the dialog would leave exec waiting
            // forever.
            if (dialog.isVisible()) dialog.reject();
        });
        dialog.exec();
        return dialog.Answer();
    }
    std::vector<std::string> shownLines;

  private:
    const app::MessageCatalog& catalog_;
    int row_;
    const char* button_;
};

// One button press and the tree it must lead to. An empty current means the game still stands at
// the start.
struct AddMoveCase {
    const char* button;
    int row;
    std::vector<std::string> children;  // of the start after 1.c4 was offered
    std::string current;
};

void PrintTo(const AddMoveCase& c, std::ostream* out) {
    *out << c.button;
}

class AddMoveButtons : public NotationDialogs, public ::testing::WithParamInterface<AddMoveCase> {};

TEST_P(AddMoveButtons, DecideWhereTheNewMoveGoes) {
    const AddMoveCase& c = GetParam();
    game::testing::Play(game, "e4 e5");
    // Two half-moves were played, so two steps back reach the start position.
    game.StepBack(false);
    game.StepBack(false);
    // Adds 1.d4 beside 1.e4 without a question. The mode changes to asking only afterwards, so the
    // dialog first comes up for 1.c4, with two lines to offer.
    game.newMoveMode = game::AddMoveAddLine;
    game::testing::Play(game, "d4");
    game.StepBack(false);
    game.newMoveMode = game::AddMoveAsk;
    ClickingAddMove ask(catalog, c.row, c.button);
    // The game keeps the address of a local object, so ask must stay alive while moves are played.
    game.services.addMoveDialog = &ask;

    game::testing::Play(game, "c4");
    // A line's text runs on through its replies, hence "1.e4 e5", while 1.d4 has none yet.
    EXPECT_EQ(ask.shownLines, (std::vector<std::string>{"1.e4 e5 (main line)", "1.d4"}));
    EXPECT_EQ(game::testing::Children(game.tree.Root()), c.children);
    // The root stands for "no move played", so it is compared as an empty string. That is the
    // cancel case, where the game does not advance.
    EXPECT_EQ(game.Current()->IsRoot() ? "" : game.Current()->sanEnglish, c.current);
}

// From the children e4, d4 the buttons give: newLine appends c4, newMainLine puts it first,
// overwrite on row 1 swaps it for d4, and cancel changes nothing. The last argument names each
// test after its button, so button names must be unique here and made of letters or digits.
INSTANTIATE_TEST_SUITE_P(Buttons, AddMoveButtons,
                         ::testing::Values(AddMoveCase{"newLine", 0, {"e4", "d4", "c4"}, "c4"},
                                           AddMoveCase{"newMainLine", 0, {"c4", "e4", "d4"}, "c4"},
                                           AddMoveCase{"overwrite", 1, {"e4", "c4"}, "c4"},
                                           AddMoveCase{"cancel", 1, {"e4", "d4"}, ""}),
                         [](const auto& info) { return std::string(info.param.button); });

// --- Select Line ---------------------------------------------------------------

TEST_F(NotationDialogs, SelectLineShowsThePositionAndChoosingALineClosesAtOnce) {
    // In this mode each first move becomes a sibling of the earlier ones. Stepping back after each
    // returns to the root, so the order is e4, d4, Nf3.
    game.newMoveMode = game::AddMoveAddLine;
    for (const char* first : {"e4", "d4", "Nf3"}) {
        game::testing::Play(game, first);
        game.StepBack(false);
    }
    // Load is not called, so the dialog works from the values the configuration is constructed
    // with.
    app::AppConfig config("/nonexistent");
    views::BoardArt art(VELMORA_ASSETS);
    CSelectLineDlg dialog(*game.Current(), game.position, config, art, catalog);
    ASSERT_EQ(dialog.Lines()->count(), 3);
    EXPECT_EQ(dialog.Lines()->item(2)->text(), QStringLiteral("1.Nf3"));
    EXPECT_EQ(dialog.Board().Position()->whiteToMove, game.position.whiteToMove);
    // The row click alone must end the dialog. If it did not, Exec would record a failure and
    // return -1.
    const int result = Exec(dialog, [&dialog] { ClickRow(dialog.Lines(), 2); });
    EXPECT_EQ(result, QDialog::Accepted);
    ASSERT_EQ(dialog.Chosen(), 2);

    game::MoveNode* child = game.Current()->firstChild;
    // The chosen number counts siblings from the first child: 2 leads from e4 over d4 to Nf3.
    for (int i = 0; i < dialog.Chosen(); ++i) child = child->nextSibling;
    ASSERT_TRUE(game.StepForward(child));
    EXPECT_EQ(game.Current()->sanEnglish, "Nf3");
}

TEST_F(NotationDialogs, SelectLineClosedWithoutAChoiceGivesNone) {
    game::testing::Play(game, "e4");
    game.StepBack(false);
    app::AppConfig config("/nonexistent");
    views::BoardArt art(VELMORA_ASSETS);
    CSelectLineDlg dialog(*game.Current(), game.position, config, art, catalog);
    // The outcome is read from Chosen, where -1 means no line, so exec's result is not needed.
    Exec(dialog, [&dialog] { QTest::keyClick(&dialog, Qt::Key_Escape); });
    EXPECT_EQ(dialog.Chosen(), -1);
}

}  // namespace
}  // namespace velmora::dialogs
