// Square geometry of a board window: squares of min(w, h) / 8 pixels, the
// board centred, a1 at the lower left or, flipped, at the upper right.
#include <gtest/gtest.h>

#include "board_test_support.h"
#include "views/board_wnd.h"

namespace velmora::views::testing {
namespace {

struct GeometryCase {
    int width, height;
    bool flipped;
    int square;
    QPoint offset;
    std::string_view probe;  // a square and where its rectangle starts
    QPoint probeAt;
};

void PrintTo(const GeometryCase& c, std::ostream* out) {
    *out << c.width << "x" << c.height << (c.flipped ? " flipped" : "");
}

class BoardGeometry : public ::testing::TestWithParam<GeometryCase> {
  protected:
    BoardGeometry() : config("/nonexistent"), art(VELMORA_ASSETS) {}
    app::AppConfig config;
    BoardArt art;
    chess::GuiPosition position;
};

TEST_P(BoardGeometry, SquaresRectanglesAndPointsAgree) {
    const GeometryCase& c = GetParam();
    config.flipBoard = c.flipped;
    CBoardWnd board(&position, config, art);
    board.resize(c.width, c.height);
    EXPECT_EQ(board.SquareSize(), c.square);
    EXPECT_EQ(board.BoardOffset(), c.offset);
    EXPECT_EQ(board.SquareRect(Sq(c.probe)), QRect(c.probeAt, QSize(c.square, c.square)));

    for (chess::Square s = 0; s < chess::BoardCells; ++s) {
        if (!chess::OnBoard(s)) continue;
        const QRect rect = board.SquareRect(s);
        EXPECT_EQ(board.PointToSquare(rect.topLeft()), s);
        EXPECT_EQ(board.PointToSquare(rect.bottomRight()), s);
        EXPECT_EQ(board.PointToSquare(rect.center()), s);
    }
    // One pixel outside the board on each side is on no square, even left of
    // and above it, where truncating division would give column or row 0.
    const QRect all = board.BoardRect();
    const int middle = all.top() + all.height() / 2;
    EXPECT_EQ(board.PointToSquare({all.left() - 1, middle}), chess::NoSquare);
    EXPECT_EQ(board.PointToSquare({all.right() + 1, middle}), chess::NoSquare);
    EXPECT_EQ(board.PointToSquare({all.left() + 1, all.top() - 1}), chess::NoSquare);
    EXPECT_EQ(board.PointToSquare({all.left() + 1, all.bottom() + 1}), chess::NoSquare);
    // The top left corner is a8, or h1 when flipped.
    EXPECT_EQ(board.PointToSquare(all.topLeft()), Sq(c.flipped ? "h1" : "a8"));
}

INSTANTIATE_TEST_SUITE_P(
    Windows, BoardGeometry,
    ::testing::Values(GeometryCase{160, 160, false, 20, {0, 0}, "a1", {0, 140}},
                      GeometryCase{200, 200, false, 25, {0, 0}, "e4", {100, 100}},
                      GeometryCase{400, 400, false, 50, {0, 0}, "h8", {350, 0}},
                      GeometryCase{400, 400, true, 50, {0, 0}, "a1", {350, 0}},
                      GeometryCase{203, 203, false, 25, {1, 1}, "a8", {1, 1}},
                      // Wider than tall: centred across, the odd pixels split.
                      GeometryCase{500, 300, false, 37, {102, 2}, "a1", {102, 261}},
                      GeometryCase{500, 300, true, 37, {102, 2}, "a1", {361, 2}},
                      // Taller than wide.
                      GeometryCase{240, 400, false, 30, {0, 80}, "h1", {210, 290}}));

TEST(BoardAnimation, StepsScaleWithTheDistanceInSquares) {
    EXPECT_EQ(CBoardView::AnimationSteps({0, -210}, 30), 23);  // a queen over seven squares
    EXPECT_EQ(CBoardView::AnimationSteps({30, 0}, 30), 3);     // a king over one
    EXPECT_EQ(CBoardView::AnimationSteps({700, 700}, 100), 23);
    EXPECT_EQ(CBoardView::AnimationSteps({-60, 30}, 30), 6);  // a knight
    EXPECT_EQ(CBoardView::AnimationSteps({10, 0}, 30), 2);    // never fewer than two
}

}  // namespace
}  // namespace velmora::views::testing
