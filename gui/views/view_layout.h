// Where the main view puts its four views. Both layouts keep their exact
// rectangles when the view is tall enough for them (portrait); a window that
// is wider than that gets the same layouts turned on their side: the board
// the largest square at the left, a column at its right with the clock, the
// notation and (layout 1) the engine information, top to bottom.
#pragma once

namespace velmora::views {

struct ViewRect {
    int x = 0, y = 0, width = 0, height = 0;

    int Right() const { return x + width; }
    int Bottom() const { return y + height; }
    bool Empty() const { return width <= 0 || height <= 0; }
    bool operator==(const ViewRect&) const = default;
};

// The font's sizes the landscape column is measured in.
struct LayoutMetrics {
    int lineHeight = 16;
    int averageCharWidth = 7;
};

struct MainViewLayout {
    ViewRect board, notation, clock, engineInfo;
    bool engineInfoVisible = false;
    bool portrait = true;
};

// Characters the landscape column keeps when it can.
inline constexpr int kColumnCharacters = 30;

// The layout `mode` (0 or 1) for a client area of width by height pixels.
MainViewLayout ComputeLayout(int mode, int width, int height, const LayoutMetrics& metrics);

// The height below the board a portrait layout needs, else it turns.
int PortraitStripNeeded(int mode, const LayoutMetrics& metrics);

}  // namespace velmora::views
