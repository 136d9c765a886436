// Where the main view puts its views: the exact rectangles of both layouts
// in portrait, and in landscape a square board with no view outside the
// client area and none overlapping.
#include "views/view_layout.h"

#include <gtest/gtest.h>

#include <vector>

#include "views/frame_fixture.h"

namespace velmora::views {
namespace {

// The tests check the layout arithmetic directly with fixed font metrics, then check that the real
// widgets obey it. Mode 0 is the layout without the engine information view, and mode 1 is the one
// with it. Exact rectangles are compared for a few portrait sizes, while the wider range of sizes
// is held to general rules such as a square board and views that do not overlap. The last test
// resizes the frame and compares the widgets with what ComputeLayout gives for the view's actual
// size.
constexpr LayoutMetrics kMetrics{16, 7};

struct PortraitCase {
    int mode, width, height;
    ViewRect board, notation, clock, engineInfo;
};

TEST(ViewLayoutTest, PortraitKeepsTheExactRectangles) {
    const ViewRect none{};
    // In mode 0 the strip below the board is split five to three, rounded down: 333 * 5 / 8 = 208
    // for the notation, leaving 125 for the clock. In mode 1 the board takes two thirds of the
    // width and the clock a sixth of the board's height: 600 gives a board of 400, a clock of 66
    // and a notation of 334.
    for (const PortraitCase& c : std::vector<PortraitCase>{
             {0, 240, 320, {0, 0, 240, 240}, {0, 240, 150, 80}, {150, 240, 90, 80}, none},
             {0, 480, 700, {0, 0, 480, 480}, {0, 480, 300, 220}, {300, 480, 180, 220}, none},
             {0, 333, 370, {0, 0, 333, 333}, {0, 333, 208, 37}, {208, 333, 125, 37}, none},
             {1,
              240,
              320,
              {0, 0, 160, 160},
              {160, 26, 80, 134},
              {160, 0, 80, 26},
              {0, 160, 240, 160}},
             {1,
              600,
              900,
              {0, 0, 400, 400},
              {400, 66, 200, 334},
              {400, 0, 200, 66},
              {0, 400, 600, 500}},
         }) {
        SCOPED_TRACE(::testing::Message() << c.mode << ": " << c.width << "x" << c.height);
        const MainViewLayout layout = ComputeLayout(c.mode, c.width, c.height, kMetrics);
        EXPECT_TRUE(layout.portrait);
        EXPECT_EQ(layout.board, c.board);
        EXPECT_EQ(layout.notation, c.notation);
        EXPECT_EQ(layout.clock, c.clock);
        EXPECT_EQ(layout.engineInfoVisible, c.mode == 1);
        // Mode 0 has no rectangle to compare; its table entry is only a filler.
        if (c.mode == 1) {
            EXPECT_EQ(layout.engineInfo, c.engineInfo);
        }
    }
}

bool Inside(const ViewRect& r, int w, int h) {
    return r.x >= 0 && r.y >= 0 && r.Right() <= w && r.Bottom() <= h;
}

// The comparisons are strict, so views that merely touch do not overlap: a board ending at 160 and
// a notation starting at 160 pass.
bool Overlap(const ViewRect& a, const ViewRect& b) {
    if (a.Empty() || b.Empty()) return false;
    return a.x < b.Right() && b.x < a.Right() && a.y < b.Bottom() && b.y < a.Bottom();
}

// Every size, portrait or turned: inside the client area, no overlap, a
// square board; turned ones with the column at the board's right.
TEST(ViewLayoutTest, EverySizeHasASquareBoardAndNoOverlap) {
    struct Size {
        int width, height;
    };
    const int column = kColumnCharacters * kMetrics.averageCharWidth;
    for (int mode : {0, 1}) {
        for (const Size& s : std::vector<Size>{{1280, 900},
                                               {900, 640},
                                               {640, 480},
                                               {1000, 1000},
                                               {500, 300},
                                               {300, 200},
                                               {250, 240},
                                               {2560, 1400},
                                               {241, 240}}) {
            SCOPED_TRACE(::testing::Message() << mode << ": " << s.width << "x" << s.height);
            const MainViewLayout layout = ComputeLayout(mode, s.width, s.height, kMetrics);
            // The side the board would have in portrait, by integer division: a width of 250 gives
            // 250 in mode 0 and 166 in mode 1. Portrait is expected only if the height left below
            // it is enough for the strip.
            const int boardSide = mode == 0 ? s.width : s.width * 2 / 3;
            EXPECT_EQ(layout.portrait, s.height - boardSide >= PortraitStripNeeded(mode, kMetrics));
            std::vector<ViewRect> views = {layout.board, layout.notation, layout.clock};
            if (layout.engineInfoVisible) views.push_back(layout.engineInfo);
            EXPECT_EQ(layout.engineInfoVisible, mode == 1);
            for (std::size_t i = 0; i < views.size(); ++i) {
                EXPECT_TRUE(Inside(views[i], s.width, s.height)) << "view " << i;
                // Needed beside the overlap check, which an empty view would pass unnoticed.
                EXPECT_FALSE(views[i].Empty()) << "view " << i;
                for (std::size_t j = i + 1; j < views.size(); ++j)
                    EXPECT_FALSE(Overlap(views[i], views[j])) << i << " and " << j;
            }
            EXPECT_EQ(layout.board.width, layout.board.height);
            EXPECT_EQ(layout.board.x, 0);
            if (layout.portrait) continue;
            // The column has its readable width whenever the window allows.
            if (s.width - s.height >= column) {
                // With room for the full column, the board uses the whole height.
                EXPECT_EQ(layout.board.width, s.height);
            } else {
                // Otherwise the board must give way. At 241 by 240 a full-height board would leave
                // 1 pixel, so the column is owed its full width or half the window, 120, whichever
                // is less.
                EXPECT_GE(s.width - layout.board.width, std::min(column, s.width / 2));
            }
            // Clock above the notation above the engine information.
            EXPECT_LE(layout.clock.Bottom(), layout.notation.y);
            if (mode == 1) {
                EXPECT_LE(layout.notation.Bottom(), layout.engineInfo.y);
            }
        }
    }
}

using MainViewLayoutTest = testing::FrameFixture;

TEST_F(MainViewLayoutTest, TheViewsFollowTheWindowInBothLayouts) {
    for (int mode : {0, 1}) {
        config.layoutMode = mode;
        for (const QSize size : {QSize(480, 820), QSize(1100, 700), QSize(700, 1000)}) {
            // The new mode takes effect with a resize. The last size of one mode differs from the
            // first of the next, so the switch brings a real change of size.
            frame->resize(size);
            Settle();
            CMainView* view = frame->MainView();
            // Computed from the view's own size and metrics, since the frame's size need not be
            // the view's.
            const MainViewLayout expected =
                ComputeLayout(mode, view->width(), view->height(), view->Metrics());
            const auto rect = [](QWidget* w) {
                return ViewRect{w->x(), w->y(), w->width(), w->height()};
            };
            EXPECT_EQ(rect(view->Board()), expected.board);
            EXPECT_EQ(rect(view->Notation()), expected.notation);
            EXPECT_EQ(rect(view->Clock()), expected.clock);
            // isVisible is true only if the parents are shown too, so this relies on the frame
            // being on display.
            EXPECT_EQ(view->EngineInfo()->isVisible(), mode == 1);
            EXPECT_EQ(view->Board()->width(), view->Board()->height());
        }
    }
}

}  // namespace
}  // namespace velmora::views
