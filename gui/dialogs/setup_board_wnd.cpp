/*
 * A board widget that edits the caller's position in place: a left click is mapped to a square,
 * toggles the chosen piece there and reports the change.
 */
#include "dialogs/setup_board_wnd.h"

#include <QMouseEvent>

namespace velmora::dialogs {

CSetupBoardWnd::CSetupBoardWnd(chess::GuiPosition& position, const app::AppConfig& config,
                               views::BoardArt& art, QWidget* parent)
    : CBoardWnd(&position, config, art, parent), position_(position) {
    setCursor(Qt::PointingHandCursor);
}

void CSetupBoardWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        CBoardWnd::mousePressEvent(event);
        return;
    }
    const chess::Square square = PointToSquare(event->position().toPoint());
    if (square == chess::NoSquare) return;
    // With the white king chosen, a first click on an empty e4 places it and a second one removes
    // it.
    position_.Put(square, position_.At(square) == placing_ ? chess::Empty : placing_);
    update(SquareRect(square));
    if (changed) changed();
}

}  // namespace velmora::dialogs
