// The promotion dialog: where its buttons are, and what they answer.
#include "dialogs/promotion_dlg.h"

#include <gtest/gtest.h>

#include <QTest>

#include "app/app_config.h"
#include "chess/gui_position.h"
#include "dialogs/piece_button.h"
#include "views/board_art.h"
#include "views/board_wnd.h"

namespace velmora::dialogs {
namespace {

// White and flipped go straight to the dialog's constructor, and below is the expected side. The
// four cases cover both flags: the buttons belong below the board when white equals flipped, and
// above it otherwise, so White on an unflipped board gets them above.
struct PlaceCase {
    bool white;
    bool flipped;
    bool below;
};

// GoogleTest finds this by argument lookup and uses it to name a failing case. The expected side
// is left out because the two flags already identify the case.
void PrintTo(const PlaceCase& c, std::ostream* out) {
    *out << (c.white ? "White" : "Black") << (c.flipped ? ", flipped" : "");
}

class PromotionButtons : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PromotionButtons, LieOnThePromotionSquaresSideOfTheBoard) {
    const PlaceCase& c = GetParam();
    app::AppConfig config("/nonexistent");
    views::BoardArt art(VELMORA_ASSETS);
    chess::GuiPosition position;
    position.SetStartPosition();
    // The dialog is not shown in this test, so the geometry read below has to be settled without a
    // show event.
    CPromotionDlg dialog(c.white, c.flipped, &position, config, art);
    EXPECT_EQ(dialog.ButtonsBelow(), c.below);
    const QRect board = dialog.Board().geometry();
    EXPECT_EQ(board.size(), QSize(320, 320));
    for (PieceButton* button : dialog.Buttons()) {
        const QRect r = button->geometry();
        if (c.below) {
            // QRect::bottom() is top plus height minus one, so a 320 pixel board at y 0 has its
            // bottom at 319 and a button starting at 320 passes.
            EXPECT_GE(r.top(), board.bottom());
        } else {
            EXPECT_LE(r.bottom(), board.top());
        }
        EXPECT_TRUE(dialog.rect().contains(r));
        // Across the middle of the board, side by side.
        EXPECT_GT(r.left(), board.left());
        EXPECT_LT(r.right(), board.right());
    }
}

INSTANTIATE_TEST_SUITE_P(Sides, PromotionButtons,
                         ::testing::Values(PlaceCase{true, false, false},
                                           PlaceCase{false, false, true},
                                           PlaceCase{true, true, true},
                                           PlaceCase{false, true, false}));

class PromotionChoice : public ::testing::Test {
  protected:
    // Dialogs get a pointer to this position, so it lives in the fixture, which outlasts the
    // dialogs local to a test.
    PromotionChoice() : config("/nonexistent"), art(VELMORA_ASSETS) { position.SetStartPosition(); }
    app::AppConfig config;
    views::BoardArt art;
    chess::GuiPosition position;
};

TEST_F(PromotionChoice, AButtonAnswersItsPieceInThePromotingColour) {
    CPromotionDlg dialog(false, false, &position, config, art);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const std::array<chess::PieceCode, 4> pieces = {chess::BlackQueen, chess::BlackRook,
                                                    chess::BlackBishop, chess::BlackKnight};
    // The order queen, rook, bishop, knight is fixed here; the click on index 1 below relies on it
    // to mean the rook.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(dialog.Buttons()[i]->Piece(), pieces[i]);
    // Each button shows its piece on a white face.
    const QImage face = dialog.Buttons()[1]->grab().toImage();
    // A point near the corner lies outside the piece's drawing and shows the face, while the
    // centre pixel must belong to the piece.
    EXPECT_EQ(face.pixelColor(2, 2), QColor(Qt::white));
    EXPECT_NE(face.pixelColor(face.rect().center()), QColor(Qt::white));

    QTest::mouseClick(dialog.Buttons()[1], Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Piece(), chess::BlackRook);
}

TEST_F(PromotionChoice, LettersChooseAndEscapeCancels) {
    CPromotionDlg knight(true, false, &position, config, art);
    knight.show();
    // The key goes to the dialog itself, not to a button, so the letter has to work without a
    // particular button being addressed.
    QTest::keyClick(&knight, Qt::Key_N);
    EXPECT_EQ(knight.Piece(), chess::WhiteKnight);

    CPromotionDlg cancelled(true, false, &position, config, art);
    cancelled.show();
    QTest::keyClick(&cancelled, Qt::Key_Escape);
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    // Empty is how a caller tells a cancelled dialog from a chosen piece.
    EXPECT_EQ(cancelled.Piece(), chess::Empty);
}

}  // namespace
}  // namespace velmora::dialogs
