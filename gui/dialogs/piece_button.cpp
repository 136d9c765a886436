/*
 * Paints a piece on a button face, borrowing size, piece set and drawing from a board window. The
 * board is held by reference and asked anew on each paint, so it must outlive the button's use.
 */
#include "dialogs/piece_button.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "views/board_art.h"
#include "views/board_wnd.h"

namespace velmora::dialogs {

PieceButton::PieceButton(chess::PieceCode piece, const QString& name, views::CBoardWnd& board,
                         QWidget* parent)
    : QAbstractButton(parent), piece_(piece), board_(board) {
    setObjectName(name);
    setAccessibleName(name);
    setToolTip(name);
    // paintEvent draws no text; the name is set for code and tools that read the button's text.
    setText(name);
    setFocusPolicy(Qt::StrongFocus);
}

QSize PieceButton::sizeHint() const {
    // Squares of 40 pixels give a side of 52; squares of 20 would give 32, so the minimum of 36
    // applies.
    const int side = std::max(36, board_.SquareSize() + 12);
    return {side, side};
}

void PieceButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect face = rect();
    painter.fillRect(face, Qt::white);
    const QColor frame =
        isChecked() ? palette().color(QPalette::Highlight) : palette().color(QPalette::Mid);
    painter.setPen(QPen(frame, isChecked() ? 3 : 1));
    painter.drawRect(QRectF(face).adjusted(0.5, 0.5, -0.5, -0.5));
    // Shaded before the piece is drawn, so that pressing darkens the face but not the picture.
    if (isDown()) painter.fillRect(face.adjusted(1, 1, -1, -1), QColor(0, 0, 0, 30));
    // The board's piece, centred; drawn smaller from the same set when the
    // board's squares are larger than the face.
    const int side = std::min({board_.SquareSize(), face.width() - 4, face.height() - 4});
    if (side > 0) {
        const QRect square(face.x() + (face.width() - side) / 2,
                           face.y() + (face.height() - side) / 2, side, side);
        if (side == board_.SquareSize()) {
            board_.DrawPiece(painter, piece_, square);
        } else {
            // The picture is requested in device pixels and then marked with the ratio: a side of
            // 48 at ratio 1.5 loads 72 pixels that still cover 48 on the widget.
            const qreal ratio = devicePixelRatioF();
            QImage image = board_.Art().Pieces(board_.Config().pieceSet.Index(),
                                               qRound(side * ratio))[piece_ & 15];
            image.setDevicePixelRatio(ratio);
            painter.drawImage(square.topLeft(), image);
        }
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = face.adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

}  // namespace velmora::dialogs
