// Asks which piece a pawn promotes to: four piece buttons beside a small
// board showing the position with the pawn on its last rank, the buttons on
// the side of the board where the promotion square is.
#pragma once

#include <QDialog>
#include <array>

#include "app/app_config.h"
#include "chess/gui_position.h"

namespace velmora::views {
class BoardArt;
class CBoardWnd;
}  // namespace velmora::views

namespace velmora::dialogs {

class PieceButton;

class CPromotionDlg : public QDialog {
  public:
    // The layout is given in small units and drawn at twice their size.
    static constexpr int kScale = 2;

    CPromotionDlg(bool whitePromotes, bool flipBoard, const chess::GuiPosition* position,
                  const app::AppConfig& config, views::BoardArt& art, QWidget* parent = nullptr);

    // The chosen piece in the promoting side's colour; 0 until a button is
    // pressed (a dialog closed any other way is a cancelled move).
    chess::PieceCode Piece() const { return piece_; }
    // True when the buttons lie below the board: the promoting side's last
    // rank is at the bottom of the screen.
    bool ButtonsBelow() const { return buttonsBelow_; }

    views::CBoardWnd& Board() const { return *board_; }
    // The buttons "Q", "R", "B", "N" in that order.
    const std::array<PieceButton*, 4>& Buttons() const { return buttons_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void Choose(chess::PieceCode piece);

    bool white_;
    bool buttonsBelow_;
    chess::PieceCode piece_ = 0;
    views::CBoardWnd* board_;
    std::array<PieceButton*, 4> buttons_{};
};

}  // namespace velmora::dialogs
