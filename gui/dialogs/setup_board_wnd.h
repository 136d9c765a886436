// The board of the set-up dialog: a click puts the chosen piece on a square,
// or empties the square when it already holds exactly that piece.
#pragma once

#include <functional>

#include "views/board_wnd.h"

namespace velmora::dialogs {

class CSetupBoardWnd : public views::CBoardWnd {
  public:
    CSetupBoardWnd(chess::GuiPosition& position, const app::AppConfig& config, views::BoardArt& art,
                   QWidget* parent = nullptr);

    chess::PieceCode PieceToPlace() const { return placing_; }
    void SetPieceToPlace(chess::PieceCode piece) { placing_ = piece; }

    // Called after each change of a square.
    std::function<void()> changed;

  protected:
    void mousePressEvent(QMouseEvent* event) override;

  private:
    chess::GuiPosition& position_;
    chess::PieceCode placing_ = chess::WhiteKing;
};

}  // namespace velmora::dialogs
