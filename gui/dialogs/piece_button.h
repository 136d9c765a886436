// A button that shows a chess piece: a white face with the piece's picture
// centred on it, taken from a board window so it matches that board's set
// and size. Used by the set-up and promotion dialogs.
#pragma once

#include <QAbstractButton>

#include "chess/chess_types.h"

namespace velmora::views {
class CBoardWnd;
}

namespace velmora::dialogs {

class PieceButton : public QAbstractButton {
  public:
    // `name` is the button's text ("WK", "Q"): shown as its tool tip and
    // used as its object and accessible name.
    PieceButton(chess::PieceCode piece, const QString& name, views::CBoardWnd& board,
                QWidget* parent = nullptr);

    chess::PieceCode Piece() const { return piece_; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    chess::PieceCode piece_;
    views::CBoardWnd& board_;
};

}  // namespace velmora::dialogs
