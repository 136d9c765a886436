#include "views/view_layout.h"

#include <algorithm>

namespace velmora::views {
namespace {

MainViewLayout Portrait(int mode, int w, int h) {
    MainViewLayout layout;
    layout.portrait = true;
    if (mode == 0) {
        const int notationWidth = w * 5 / 8;
        layout.board = {0, 0, w, w};
        layout.notation = {0, w, notationWidth, h - w};
        layout.clock = {notationWidth, w, w - notationWidth, h - w};
        return layout;
    }
    const int d = w * 2 / 3;
    layout.board = {0, 0, d, d};
    layout.clock = {d, 0, w - d, d / 6};
    layout.notation = {d, d / 6, w - d, d - d / 6};
    layout.engineInfo = {0, d, w, h - d};
    layout.engineInfoVisible = true;
    return layout;
}

MainViewLayout Landscape(int mode, int w, int h, const LayoutMetrics& metrics) {
    MainViewLayout layout;
    layout.portrait = false;
    const int column = kColumnCharacters * metrics.averageCharWidth;
    // The column keeps its width while it can; a window too narrow for it
    // takes from the board, but the board keeps at least half the room.
    const int board = std::max(std::min(h, w - column), std::min(h, w) / 2);
    const int columnWidth = w - board;
    layout.board = {0, 0, board, board};
    const int clockHeight = std::min(h, 2 * metrics.lineHeight + 6);
    layout.clock = {board, 0, columnWidth, clockHeight};
    const int rest = h - clockHeight;
    if (mode == 0) {
        layout.notation = {board, clockHeight, columnWidth, rest};
        return layout;
    }
    const int infoHeight = rest * 2 / 5;
    layout.notation = {board, clockHeight, columnWidth, rest - infoHeight};
    layout.engineInfo = {board, clockHeight + rest - infoHeight, columnWidth, infoHeight};
    layout.engineInfoVisible = true;
    return layout;
}

}  // namespace

int PortraitStripNeeded(int mode, const LayoutMetrics& metrics) {
    // Layout 0: one line of clock and compact notation under the board.
    // Layout 1: the engine information's depth line and two lines of play.
    return mode == 0 ? 2 * metrics.lineHeight + 4 : 4 * metrics.lineHeight + 4;
}

MainViewLayout ComputeLayout(int mode, int width, int height, const LayoutMetrics& metrics) {
    const int w = std::max(width, 0);
    const int h = std::max(height, 0);
    const int boardSide = mode == 0 ? w : w * 2 / 3;
    if (h - boardSide >= PortraitStripNeeded(mode, metrics)) return Portrait(mode, w, h);
    return Landscape(mode, w, h, metrics);
}

}  // namespace velmora::views
