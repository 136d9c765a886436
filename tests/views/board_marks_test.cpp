// What the board draws over the position: legal targets of a lifted piece,
// arrows, threatened pieces, and moves shown with or without animation.
#include "board_test_support.h"
#include "chess/move_text.h"

namespace velmora::views::testing {
namespace {

using chess::GuiMove;

GuiMove Move(chess::GuiPosition& position, std::string_view text) {
    GuiMove move;
    EXPECT_TRUE(chess::ReadMoveText(position, text, move))
        << text << " in " << chess::WriteFen(position);
    return move;
}

class BoardMarks : public BoardViewTest {};

TEST_F(BoardMarks, LegalTargetsShowWhetherTheyAreAttackedAndDefended) {
    // The bishop's diagonal towards g1 is open to the queen once the bishop
    // leaves d4: those squares are attacked through it; the king defends f2
    // and g1.
    SetFen("1k6/q7/8/8/3B4/8/6K1/8 w - - 0 1");
    config.showLegalMoves = 1;
    Open(240);
    QTest::mousePress(view.get(), Qt::LeftButton, {}, At("d4"));
    const QImage screen = Screen();
    const struct {
        const char* square;
        QRgb colour;
    } expected[] = {
        {"b2", CBoardView::kGreen},  {"c3", CBoardView::kGreen}, {"e5", CBoardView::kGreen},
        {"f6", CBoardView::kGreen},  {"h8", CBoardView::kGreen}, {"a1", CBoardView::kRed},
        {"g7", CBoardView::kRed},    {"c5", CBoardView::kRed},   {"b6", CBoardView::kRed},
        {"a7", CBoardView::kRed},    {"e3", CBoardView::kRed},   {"f2", CBoardView::kYellow},
        {"g1", CBoardView::kYellow},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(screen.pixel(At(e.square)), e.colour) << e.square;
    }
    const QImage plain = PlainBoard();
    for (const char* square : {"d5", "d3", "a8", "h1", "g2"}) {
        EXPECT_EQ(screen.pixel(At(square)), plain.pixel(At(square))) << square;
    }
    // Put down again: the marks go with the drag.
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, At("d4"));
    const QImage after = Screen();
    for (const auto& e : expected) {
        EXPECT_EQ(after.pixel(At(e.square)), plain.pixel(At(e.square))) << e.square;
    }
}

TEST_F(BoardMarks, ArrowPointsAsWorkedOutByHand) {
    Open(240);  // 30-pixel squares
    using Points = std::array<QPoint, 8>;
    // e2 (pawn) to e4 (empty): the start moves 9 pixels up, the end stays.
    EXPECT_EQ(view->ArrowPolygon(Sq("e2"), Sq("e4")), (Points{QPoint(135, 135),
                                                              {140, 148},
                                                              {137, 148},
                                                              {137, 186},
                                                              {135, 184},
                                                              {133, 186},
                                                              {133, 148},
                                                              {130, 148}}));
    // b1 (knight) to d2 (pawn): both ends move 9 pixels in along the slope.
    EXPECT_EQ(view->ArrowPolygon(Sq("b1"), Sq("d2")), (Points{QPoint(97, 199),
                                                              {88, 208},
                                                              {87, 206},
                                                              {54, 223},
                                                              {55, 220},
                                                              {52, 219},
                                                              {85, 202},
                                                              {84, 200}}));
    config.flipBoard = 1;
    EXPECT_EQ(view->ArrowPolygon(Sq("e2"), Sq("e4")), (Points{QPoint(105, 105),
                                                              {100, 92},
                                                              {103, 92},
                                                              {103, 54},
                                                              {105, 56},
                                                              {107, 54},
                                                              {107, 92},
                                                              {110, 92}}));
}

TEST_F(BoardMarks, ArrowIsDrawnAndClearedAgain) {
    Open(240);
    view->DrawArrow(Sq("e2"), Sq("e4"), QColor(CBoardView::kYellow));
    EXPECT_EQ(Screen().pixel(135, 165), CBoardView::kYellow);  // on the shaft
    EXPECT_EQ(Screen().pixel(135, 140), CBoardView::kYellow);  // in the head
    view->ClearMarks();
    EXPECT_TRUE(SamePicture(Screen(), PlainBoard()));

    // A new position on the board takes the arrow with it.
    view->DrawArrow(Sq("e2"), Sq("e4"), QColor(CBoardView::kGreen));
    GuiMove e4 = Move(position, "e4");
    position.MakeMove(e4);
    view->update();
    EXPECT_TRUE(SamePicture(Screen(), PlainBoard()));

    // So does the next press on the board.
    view->DrawArrow(Sq("d7"), Sq("d5"), QColor(CBoardView::kRed));
    Click("h5");
    EXPECT_TRUE(SamePicture(Screen(), PlainBoard()));
}

TEST_F(BoardMarks, ThreatenedPiecesByDefenceAndSide) {
    // White to move. The queen attacks d3 (undefended) and e4 (defended by
    // d3); the knight on h4 attacks f3 (undefended); e4 attacks the queen
    // (defended by c6); f3 attacks the knight on h4 (undefended).
    SetFen("4k3/8/2p5/3q4/4P2n/3P1N2/8/4K3 w - - 0 1");
    Open(240);
    view->MarkThreats();
    const QImage screen = Screen();
    EXPECT_EQ(screen.pixel(At("d3")), CBoardView::kRed);
    EXPECT_EQ(screen.pixel(At("f3")), CBoardView::kRed);
    EXPECT_EQ(screen.pixel(At("e4")), CBoardView::kYellow);
    EXPECT_EQ(screen.pixel(At("h4")), CBoardView::kLightRed);
    EXPECT_EQ(screen.pixel(At("d5")), CBoardView::kLightYellow);
    const QImage plain = PlainBoard();
    for (const char* square : {"e1", "e8", "c6", "a1"}) {
        EXPECT_EQ(screen.pixel(At(square)), plain.pixel(At(square))) << square;
    }
    // The marks stay for the arrow of the threat and go with the next one.
    view->DrawArrow(Sq("d5"), Sq("d3"), QColor(CBoardView::kRed));
    EXPECT_NE(Screen().pixel(At("h4")), CBoardView::kLightRed);
}

TEST_F(BoardMarks, MovesShownAnimatedEndOnThePosition) {
    config.animationSpeed = 1;
    SetFen("r3k2r/ppp2ppp/1q6/3pP3/8/8/PPPP1PPP/R3K2R w KQkq d6 0 5");
    Open(240);
    for (const char* text : {"exd6", "O-O-O", "O-O", "Qxd6"}) {
        GuiMove move = Move(position, text);
        position.MakeMove(move);
        view->ShowMove(move, true);
        EXPECT_TRUE(SamePicture(Screen(), PlainBoard())) << text;
    }
}

TEST_F(BoardMarks, AMoveNotInThePositionStaysShownUntilTheArrow) {
    // A hint: shown on the board, then the real position again with the arrow.
    config.animationSpeed = 1;
    Open(240);
    const GuiMove hint = Move(position, "Nf3");
    chess::GuiPosition after = position;
    after.MakeMove(hint);
    view->ShowMove(hint, true);
    CBoardWnd afterBoard(&after, config, art);
    afterBoard.resize(view->size());
    EXPECT_TRUE(
        SamePicture(Screen(), afterBoard.grab().toImage().convertToFormat(QImage::Format_RGB32)));

    view->DrawArrow(hint.from, hint.to, QColor(CBoardView::kGreen));
    const QImage withArrow = Screen();
    EXPECT_EQ(withArrow.pixel(At("g1")), PlainBoard().pixel(At("g1")));  // the knight is home
    view->Redraw();
    EXPECT_TRUE(SamePicture(Screen(), PlainBoard()));
}

TEST_F(BoardMarks, ShowingAMoveEndsADrag) {
    Open(240);
    QTest::mousePress(view.get(), Qt::LeftButton, {}, At("g1"));
    QTest::mouseMove(view.get(), At("g3"));
    ASSERT_TRUE(view->Dragging());
    GuiMove e4 = Move(position, "e4");
    position.MakeMove(e4);
    view->ShowMove(e4, false);
    EXPECT_FALSE(view->Dragging());
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, At("f3"));
    EXPECT_TRUE(path.moves.empty());
    EXPECT_TRUE(SamePicture(Screen(), PlainBoard()));
}

}  // namespace
}  // namespace velmora::views::testing
