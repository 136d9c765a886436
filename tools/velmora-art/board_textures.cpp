// The wood and marble boards: one square picture each, a1 at the lower left
// and dark, every square cut from its own piece of wood or from its own part
// of the slab, with a thin seam between squares.
#include <QPainter>
#include <cstdio>

#include "art_output.h"
#include "textures.h"

namespace velmora::art {
namespace {

constexpr int kSquare = 192;
constexpr int kBoard = 8 * kSquare;

bool IsDark(int file, int rankFromTop) {
    const int rank = 7 - rankFromTop;
    return (file + rank) % 2 == 0;
}

void DrawSeams(QPainter& painter) {
    painter.setPen(QPen(QColor(0, 0, 0, 60), 2));
    for (int i = 1; i < 8; ++i) {
        painter.drawLine(i * kSquare, 0, i * kSquare, kBoard);
        painter.drawLine(0, i * kSquare, kBoard, i * kSquare);
    }
}

QImage WoodBoard() {
    const WoodLook maple{QColor(236, 206, 160), QColor(204, 164, 112), 4, 1.3, 0.14};
    const WoodLook walnut{QColor(170, 116, 72), QColor(122, 78, 44), 5, 1.5, 0.16};
    QImage board(kBoard, kBoard, QImage::Format_RGB32);
    QPainter painter(&board);
    for (int row = 0; row < 8; ++row) {
        for (int file = 0; file < 8; ++file) {
            const bool dark = IsDark(file, row);
            // Every square its own piece: seeds differ, and so do the grain's
            // direction on neighbouring squares of one colour.
            const std::uint32_t seed = 1000 + static_cast<std::uint32_t>(row * 8 + file) * 7;
            QImage piece =
                Wood(QSize(kSquare, kSquare), kSquare * 1.4, dark ? walnut : maple, seed);
            if ((row / 1 + file / 2) % 2 == 1) piece = piece.mirrored(true, false);
            painter.drawImage(file * kSquare, row * kSquare, piece);
        }
    }
    DrawSeams(painter);
    return board;
}

QImage MarbleBoard() {
    const MarbleLook white{QColor(238, 236, 230), QColor(216, 214, 208), QColor(150, 150, 156), 1.4,
                           14};
    const MarbleLook green{QColor(58, 92, 80), QColor(40, 68, 58), QColor(150, 182, 168), 1.6, 16};
    const QImage light = Marble(QSize(kBoard, kBoard), kSquare * 2.5, white, 41);
    const QImage dark = Marble(QSize(kBoard, kBoard), kSquare * 2.0, green, 73);
    QImage board(kBoard, kBoard, QImage::Format_RGB32);
    QPainter painter(&board);
    for (int row = 0; row < 8; ++row) {
        for (int file = 0; file < 8; ++file) {
            const QRect square(file * kSquare, row * kSquare, kSquare, kSquare);
            // Neighbouring squares come from different parts of the slab.
            const QRect source = square.translated(((row * 3 + file * 5) % 8) * 0, 0);
            painter.drawImage(square, IsDark(file, row) ? dark : light, source);
        }
    }
    DrawSeams(painter);
    return board;
}

}  // namespace

bool WriteBoards(const QDir& assets) {
    if (!assets.mkpath("boards")) return false;
    const bool wood = SaveImage(WoodBoard(), assets.filePath("boards/wood.jpg"));
    const bool marble = SaveImage(MarbleBoard(), assets.filePath("boards/marble.jpg"));
    return wood && marble;
}

}  // namespace velmora::art
