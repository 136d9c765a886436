// The Set Up Position dialog driven with real clicks: placing and removing
// pieces, the side to move, and the positions it accepts and refuses.
#include "dialogs/setup_position_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string_view>

#include "app/app_config.h"
#include "app/message_catalog.h"
#include "chess/fen_text.h"
#include "dialogs/piece_button.h"
#include "dialogs/setup_board_wnd.h"
#include "views/board_art.h"

namespace velmora::dialogs {
namespace {

// Turns a name such as "e4" into file 4 and rank 3, both counted from 0. The name must be a
// lower-case letter from a to h and a digit from 1 to 8; nothing is checked here.
chess::Square Sq(std::string_view name) {
    return chess::MakeSquare(name[0] - 'a', name[1] - '1');
}

// The text of the first message box that opens within two seconds, which
// is then closed.
class MessageCatcher {
  public:
    // Must be created before the click that may open a box: a modal box holds up the click until
    // it is closed, and only this timer, running in the box's own event loop, can close it. With
    // 10 ms ticks it gives up after about 200 of them. If no box appeared, text stays empty, which
    // the tests read as no message.
    MessageCatcher() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                text = box->text();
                box->accept();
                timer_.stop();
            } else if (++ticks_ > 200) {
                timer_.stop();
            }
        });
        timer_.start();
    }
    QString text;

  private:
    QTimer timer_;
    int ticks_ = 0;
};

class SetupDialog : public ::testing::Test {
  protected:
    SetupDialog() : config("/nonexistent"), art(VELMORA_ASSETS) {}

    void Open(const chess::GuiPosition& position) {
        dialog = std::make_unique<CSetupPositionDlg>(position, config, art,
                                                     app::MessageCatalog::English());
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }

    // Finds the button by its object name, a colour letter and a piece letter such as "BQ". A
    // failed ASSERT ends this helper but not the calling test.
    void Choose(const char* button) {
        auto* piece = dialog->findChild<PieceButton*>(button);
        ASSERT_NE(piece, nullptr) << button;
        QTest::mouseClick(piece, Qt::LeftButton);
    }

    // Takes the square's place from the board itself, so the click does not depend on the size of
    // the board.
    void ClickSquare(std::string_view square) {
        CSetupBoardWnd& board = dialog->Board();
        QTest::mouseClick(&board, Qt::LeftButton, {}, board.SquareRect(Sq(square)).center());
    }

    void PressOk() {
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    }

    app::AppConfig config;
    views::BoardArt art;
    std::unique_ptr<CSetupPositionDlg> dialog;
};

TEST_F(SetupDialog, ATapPlacesThePieceAndASecondTapRemovesIt) {
    chess::GuiPosition start;
    start.SetStartPosition();
    Open(start);
    // A piece is already selected on opening, so a click on the board would place a white king if
    // Choose() did not come first.
    EXPECT_EQ(dialog->Board().PieceToPlace(), chess::WhiteKing);
    Choose("BQ");
    ClickSquare("e4");
    EXPECT_EQ(dialog->Position().At(Sq("e4")), chess::BlackQueen);
    ClickSquare("e4");
    EXPECT_EQ(dialog->Position().At(Sq("e4")), chess::Empty);
    ClickSquare("e2");  // another piece there is replaced
    EXPECT_EQ(dialog->Position().At(Sq("e2")), chess::BlackQueen);
    // The game's position is a copy: untouched.
    EXPECT_EQ(start.At(Sq("e2")), chess::WhitePawn);

    QTest::mouseClick(dialog->findChild<QPushButton*>("Clear"), Qt::LeftButton);
    // The loop runs over cell numbers, not all of which are squares of the board, so the ones
    // outside it are skipped.
    for (chess::Square s = 0; s < chess::BoardCells; ++s) {
        if (chess::OnBoard(s)) {
            EXPECT_EQ(dialog->Position().At(s), chess::Empty);
        }
    }
}

TEST_F(SetupDialog, CastlingRightsComeFromThePlacement) {
    chess::GuiPosition position;
    // The FEN grants no castling, yet kings and rooks stand on their home squares except for
    // Black's missing h8 rook. The dialog must therefore give KQq without the black short side.
    // The move counters 12 and 40 are not kept either: the new FEN ends in 0 1.
    ASSERT_TRUE(chess::ReadFen(position, "r3k3/8/8/8/8/8/8/R3K2R b - - 12 40"));
    Open(position);
    EXPECT_FALSE(dialog->WhiteToMoveBox().isChecked());
    QTest::mouseClick(&dialog->WhiteToMoveBox(), Qt::LeftButton);
    PressOk();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->Position().CastlingRights(),
              chess::WhiteShortCastle | chess::WhiteLongCastle | chess::BlackLongCastle);
    EXPECT_EQ(dialog->Fen(), "r3k3/8/8/8/8/8/8/R3K2R w KQq - 0 1");
}

// The side to move is a separate field because the texts hold the piece placement alone.
struct ValidityCase {
    const char* name;
    const char* fen;  // read without checks: the dialog must judge it
    bool whiteToMove;
    bool accepted;
};

// Places a FEN's pieces directly, so that positions the FEN reader would
// refuse reach the dialog.
chess::GuiPosition Placement(std::string_view fen) {
    chess::GuiPosition position;
    // FEN starts with the eighth rank and works down, so "4k3/..." skips files 0 to 3 and puts the
    // black king on file 4 of rank 7, which is e8.
    int rank = 7, file = 0;
    for (char c : fen) {
        if (c == ' ') break;
        if (c == '/') {
            --rank;
            file = 0;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
        } else {
            const std::string_view letters = "KPNXBRQ";
            // The piece code is the letter's place in the list plus one, K giving 1 and Q giving
            // 7, so the list must keep the order of the piece codes. A lower-case letter adds the
            // black bit.
            const chess::PieceCode kind =
                static_cast<chess::PieceCode>(letters.find(static_cast<char>(std::toupper(c))) + 1);
            position.Put(chess::MakeSquare(file++, rank),
                         kind | (std::islower(c) ? chess::BlackBit : 0));
        }
    }
    return position;
}

void PrintTo(const ValidityCase& c, std::ostream* out) {
    *out << c.name;
}

// Reuses the fixture and its helpers and adds the parameter, which a plain fixture does not have.
class SetupValidity : public SetupDialog, public ::testing::WithParamInterface<ValidityCase> {};

TEST_P(SetupValidity, OkAcceptsOnlyPositionsThatCanArise) {
    const ValidityCase& c = GetParam();
    Open(Placement(c.fen));
    // The box is clicked only when it differs from the wanted side, since a click toggles it.
    if (dialog->WhiteToMoveBox().isChecked() != c.whiteToMove)
        QTest::mouseClick(&dialog->WhiteToMoveBox(), Qt::LeftButton);
    MessageCatcher catcher;
    PressOk();
    if (c.accepted) {
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_TRUE(catcher.text.isEmpty());
        chess::GuiPosition reread;
        // Reading the FEN back checks that what the dialog accepts is also accepted by the strict
        // reader.
        EXPECT_TRUE(chess::ReadFen(reread, dialog->Fen())) << dialog->Fen();
    } else {
        EXPECT_EQ(catcher.text, "This position is not legal.");
        EXPECT_TRUE(dialog->isVisible());  // open, to mend the position
        EXPECT_NE(dialog->result(), QDialog::Accepted);
    }
}

// Three queens mean two promotions, so at least two pawns must be gone: with eight pawns the
// position is refused, with six it passes. The names become part of the test names and so may hold
// only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Positions, SetupValidity,
    ::testing::Values(
        ValidityCase{"ThreeQueensEightPawns", "4k3/8/8/8/8/QQQ5/PPPPPPPP/4K3", true, false},
        ValidityCase{"ThreeQueensSixPawns", "4k3/8/8/8/8/QQQ5/PPPPPP2/4K3", true, true},
        ValidityCase{"PawnOnA8", "P3k3/8/8/8/8/8/8/4K3", true, false},
        ValidityCase{"NoBlackKing", "8/8/8/8/8/8/8/4K3", true, false},
        ValidityCase{"TwoWhiteKings", "4k3/8/8/8/8/8/8/3KK3", true, false},
        // The rook on e5 checks the white king: fine with White to move, not
        // with Black to move (Black could take the king).
        ValidityCase{"SideToMoveInCheck", "4k3/8/8/4r3/8/8/8/4K3", true, true},
        ValidityCase{"SideNotToMoveInCheck", "4k3/8/8/4r3/8/8/8/4K3", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetupDialog, CancelLeavesTheWorkingPositionBehind) {
    chess::GuiPosition start;
    start.SetStartPosition();
    Open(start);
    Choose("WQ");
    ClickSquare("e5");
    // The queen went to the dialog's own copy, so after a cancel the position passed in must still
    // have e5 empty.
    dialog->reject();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(start.At(Sq("e5")), chess::Empty);
}

}  // namespace
}  // namespace velmora::dialogs
