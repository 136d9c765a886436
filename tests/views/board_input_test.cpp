// Moves entered on the board with real mouse events: dragging, tapping origin
// and target, one tap, refused input, the special moves and promotions.
#include <QMouseEvent>

#include "board_test_support.h"
#include "dialogs/piece_button.h"
#include "dialogs/promotion_dlg.h"

namespace velmora::views::testing {
namespace {

using chess::GuiMove;

// The exact count of one also catches a gesture that plays twice, so tests with several moves
// clear `path.moves` in between. ASSERT leaves just this helper, before `moves[0]` is read from an
// empty list; the calling test runs on. With `promotion` left at Empty, the check also says that
// an ordinary move carries no promotion piece.
void ExpectMove(const std::vector<GuiMove>& moves, std::string_view from, std::string_view to,
                chess::PieceCode promotion = chess::Empty) {
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].from, Sq(from));
    EXPECT_EQ(moves[0].to, Sq(to));
    EXPECT_EQ(moves[0].promotion, promotion);
}

// Presses the promotion dialog's button for `name` ("Q", "R", "B", "N"), or
// cancels it when `name` is empty.
void AnswerPromotion(const char* name) {
    // Call this before the drag or tap that brings up the dialog, since the answer is given from
    // inside that gesture. The lambda keeps the pointer, not the text, so `name` must live until
    // then; the callers pass literals.
    WhenModalOpens([name](QWidget* modal) {
        auto* dialog = dynamic_cast<dialogs::CPromotionDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        if (*name == '\0') {
            dialog->reject();
            return;
        }
        auto* button = dialog->findChild<dialogs::PieceButton*>(name);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    });
}

class BoardInput : public BoardViewTest {};

TEST_F(BoardInput, DragPlaysTheMoveAndLiftsThePieceOffItsSquare) {
    Open();
    // The reference picture comes from a copy with e2 emptied; the position under the view keeps
    // its pawn during the drag.
    chess::GuiPosition without = position;
    without.Put(Sq("e2"), chess::Empty);

    QTest::mousePress(view.get(), Qt::LeftButton, {}, At("e2"));
    QTest::mouseMove(view.get(), At("e3"));
    QTest::mouseMove(view.get(), At("e4"));
    EXPECT_TRUE(view->Dragging());
    // While the piece follows the mouse its square is drawn empty.
    CBoardWnd empty(&without, config, art);
    // Equal sizes give equal square geometry, so `origin` cuts the same pixels out of both
    // pictures. Only that square is compared, because the lifted pawn is being drawn two squares
    // further up.
    empty.resize(view->size());
    const QRect origin = view->SquareRect(Sq("e2"));
    EXPECT_TRUE(
        SamePicture(Screen().copy(origin),
                    empty.grab().toImage().convertToFormat(QImage::Format_RGB32).copy(origin)));

    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, At("e4"));
    ExpectMove(path.moves, "e2", "e4");
    EXPECT_EQ(path.moves[0].piece, chess::WhitePawn);
    EXPECT_FALSE(view->Dragging());
    EXPECT_EQ(host.beeps, 0);
}

TEST_F(BoardInput, TapOriginThenTargetAndTargetThenOrigin) {
    Open();
    Click("g1");
    EXPECT_EQ(view->SelectedSquare(), Sq("g1"));
    EXPECT_TRUE(path.moves.empty());
    Click("f3");
    ExpectMove(path.moves, "g1", "f3");

    // Nothing makes the recorded move on `position` here, so it is still White's turn and b1-c3
    // can follow g1-f3.
    path.moves.clear();
    Click("c3");  // the target first, then the piece that can go there
    Click("b1");
    ExpectMove(path.moves, "b1", "c3");
    EXPECT_EQ(host.beeps, 0);
}

TEST_F(BoardInput, OneTapPlaysTheOnlyFittingMoveAndLiftsOtherwise) {
    config.oneTapInput = 1;
    Open();
    Click("e4");  // only e2-e4 goes there
    ExpectMove(path.moves, "e2", "e4");

    path.moves.clear();
    // The knight can go to a3 or c3 and no move ends on b1, so one tap cannot settle on a move.
    Click("b1");  // two moves start there: the knight is lifted instead
    EXPECT_TRUE(path.moves.empty());
    EXPECT_EQ(view->SelectedSquare(), Sq("b1"));
    Click("a3");  // a2-a3 fits too, so the selection decides
    ExpectMove(path.moves, "b1", "a3");
}

TEST_F(BoardInput, IllegalDropBeepsPutsThePieceBackAndClearsTheSelection) {
    Open();
    Drag("e2", "e5");
    EXPECT_TRUE(path.moves.empty());
    // An illegal target on the board costs one beep, unlike a drop on the origin or outside the
    // window, which stay silent.
    EXPECT_EQ(host.beeps, 1);
    EXPECT_EQ(view->SelectedSquare(), chess::NoSquare);
    EXPECT_FALSE(view->Dragging());
    EXPECT_TRUE(SamePicture(Screen(), PlainBoard()));
}

TEST_F(BoardInput, DropOnTheOriginKeepsItSelectedForATapOnTheTarget) {
    Open();
    // Putting the piece down where it came from counts as a tap on it: no move, no beep, and e2
    // stays selected as the first half of a tapped move.
    Drag("e2", "e2");
    EXPECT_EQ(host.beeps, 0);
    EXPECT_EQ(view->SelectedSquare(), Sq("e2"));
    Click("e4");
    ExpectMove(path.moves, "e2", "e4");
}

TEST_F(BoardInput, NothingStartsWhileTheEngineThinks) {
    Open();
    host.thinking = true;
    Drag("e2", "e4");
    Click("g1");
    Click("f3");
    EXPECT_TRUE(path.moves.empty());
    // Three gestures, three beeps: the drag and each of the two taps are refused on their own. The
    // tap on g1 leaves no selection, so f3 cannot complete a move either.
    EXPECT_EQ(host.beeps, 3);
    EXPECT_FALSE(view->Dragging());
    EXPECT_EQ(view->SelectedSquare(), chess::NoSquare);
}

TEST_F(BoardInput, EnPassantRemovesThePawnBesideIt) {
    SetFen("rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3");
    Open();
    // The recorded move has to be made on `position` as well, or d5 would still hold the pawn in
    // the checks below.
    PlayLikeTheFrame();
    Drag("e5", "d6");
    ExpectMove(path.moves, "e5", "d6");
    EXPECT_TRUE(path.moves[0].IsEnPassant());
    // The target d6 was empty before the move; the captured pawn stood on d5, so the move must
    // name it without finding it on its target square.
    EXPECT_EQ(path.moves[0].captured, chess::BlackPawn);
    EXPECT_TRUE(SamePicture(Screen(), PlainBoard()));
    EXPECT_EQ(position.At(Sq("d5")), chess::Empty);
}

TEST_F(BoardInput, BothCastlingsMoveTheRookOnTheScreen) {
    SetFen("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1");
    Open();
    PlayLikeTheFrame();
    Drag("e1", "g1");
    ExpectMove(path.moves, "e1", "g1");
    EXPECT_EQ(position.At(Sq("f1")), chess::WhiteRook);
    EXPECT_TRUE(SamePicture(Screen(), PlainBoard()));

    path.moves.clear();
    // Black may castle now because White's castling was really made on `position`, which passed
    // the turn. Without PlayLikeTheFrame this drag would be out of turn.
    Drag("e8", "c8");
    ExpectMove(path.moves, "e8", "c8");
    EXPECT_EQ(position.At(Sq("d8")), chess::BlackRook);
    EXPECT_TRUE(SamePicture(Screen(), PlainBoard()));
}

TEST_F(BoardInput, UnderPromotionThroughTheDialog) {
    SetFen("8/4P3/8/8/8/8/k7/4K3 w - - 0 1");
    Open();
    // Set inside the callback and checked after the drag, so the test also fails if the dialog
    // does not open at all.
    bool dialogShowedPawnOnLastRank = false;
    WhenModalOpens([&](QWidget* modal) {
        auto* dialog = dynamic_cast<dialogs::CPromotionDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        // The dialog shows the pawn arrived; the game's own position is untouched.
        dialogShowedPawnOnLastRank = dialog->Board().Position()->At(Sq("e8")) == chess::WhitePawn &&
                                     position.At(Sq("e7")) == chess::WhitePawn;
        EXPECT_FALSE(dialog->ButtonsBelow());
        QTest::mouseClick(dialog->findChild<dialogs::PieceButton*>("N"), Qt::LeftButton);
    });
    Drag("e7", "e8");
    EXPECT_TRUE(dialogShowedPawnOnLastRank);
    // The button is called just "N"; the move carries the coloured piece code, here that of the
    // side whose pawn moved.
    ExpectMove(path.moves, "e7", "e8", chess::WhiteKnight);
}

TEST_F(BoardInput, CancelledPromotionPlaysNothingAndPutsThePawnBack) {
    SetFen("8/4P3/8/8/8/8/k7/4K3 w - - 0 1");
    Open();
    AnswerPromotion("");
    Drag("e7", "e8");
    EXPECT_TRUE(path.moves.empty());
    EXPECT_FALSE(view->Dragging());
    // Cancelling is the user's choice and not a wrong move, so it is silent.
    EXPECT_EQ(host.beeps, 0);
    EXPECT_TRUE(SamePicture(Screen(), PlainBoard()));
}

TEST_F(BoardInput, OneTapOnAPromotionSquareAsksForThePiece) {
    SetFen("8/8/8/8/8/8/k3p3/7K b - - 0 1");
    config.oneTapInput = 1;
    Open();
    AnswerPromotion("R");
    // The pawn on e2 is the one piece that reaches e1, but it has a legal move for each promotion
    // piece. The tap must treat these as one fitting move and leave the choice to the dialog;
    // counting them apart would make it ambiguous.
    Click("e1");
    ExpectMove(path.moves, "e2", "e1", chess::BlackRook);
}

TEST_F(BoardInput, ClicksWhileThePromotionDialogIsOpenStartNoSecondMove) {
    SetFen("8/4P3/8/8/8/8/k7/4K3 w - - 0 1");
    Open();
    int beepsWhileOpen = 0;
    // This runs while the drag further down is still waiting for the dialog's answer, so the taps
    // and the drag in here reach the view in the middle of an unfinished move.
    WhenModalOpens([&](QWidget* modal) {
        // The king could go e1-d1: tap it, tap the target, drag it.
        Click("e1");
        Click("d1");
        Drag("e1", "f1");
        // Read before the dialog is closed, so that a beep after the rejection could not pass for
        // a refusal during it.
        beepsWhileOpen = host.beeps;
        EXPECT_FALSE(view->Dragging());
        static_cast<QDialog*>(modal)->reject();
    });
    Drag("e7", "e8");
    EXPECT_TRUE(path.moves.empty());
    EXPECT_GE(beepsWhileOpen, 1);  // refused, not ignored
}

TEST_F(BoardInput, ReleaseOutsideTheWindowPutsThePieceBack) {
    Open();
    QTest::mousePress(view.get(), Qt::LeftButton, {}, At("e2"));
    QTest::mouseMove(view.get(), At("e3"));
    // Only x leaves the window; y stays on the fourth rank, so a drop judged by its row alone
    // would be noticed.
    QTest::mouseMove(view.get(), QPoint(view->width() + 40, At("e4").y()));
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(view->width() + 40, At("e4").y()));
    EXPECT_TRUE(path.moves.empty());
    EXPECT_EQ(host.beeps, 0);
    EXPECT_FALSE(view->Dragging());
    EXPECT_TRUE(SamePicture(Screen(), PlainBoard()));
}

TEST_F(BoardInput, ALostReleaseEndsTheDrag) {
    Open();
    QTest::mousePress(view.get(), Qt::LeftButton, {}, At("e2"));
    QTest::mouseMove(view.get(), At("e3"));
    ASSERT_TRUE(view->Dragging());
    // The button came up over another window: the next move has no button.
    QMouseEvent move(QEvent::MouseMove, QPointF(At("e4")), view->mapToGlobal(QPointF(At("e4"))),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // Sent directly because QTest still holds the left button as pressed and would report it with
    // its own mouse moves. The view has to see from the missing button that the drag is over.
    QApplication::sendEvent(view.get(), &move);
    QTest::mouseRelease(view.get(), Qt::LeftButton, {},
                        At("e4"));  // keeps QTest's button state right
    EXPECT_FALSE(view->Dragging());
    EXPECT_TRUE(path.moves.empty());
    EXPECT_TRUE(SamePicture(Screen(), PlainBoard()));

    Drag("d2", "d4");  // and the board takes the next move normally
    ExpectMove(path.moves, "d2", "d4");
}

TEST_F(BoardInput, FlippedBoardTakesMovesWhereItShowsThePieces) {
    config.flipBoard = 1;
    Open();
    // Flipped, the top left corner is h1 instead of a8, which shows that the setting is in effect
    // before the drag relies on it.
    EXPECT_EQ(view->PointToSquare({1, 1}), Sq("h1"));
    Drag("g1", "f3");
    ExpectMove(path.moves, "g1", "f3");
    EXPECT_TRUE(SamePicture(Screen(), PlainBoard()));
}

}  // namespace
}  // namespace velmora::views::testing
