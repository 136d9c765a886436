// Set Up Position: pieces placed on a board, the side to move chosen, and
// the position accepted only when it could arise in a game.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "app/app_config.h"
#include "app/message_catalog.h"
#include "chess/gui_position.h"

class QCheckBox;

namespace velmora::views {
class BoardArt;
}

namespace velmora::dialogs {

class CSetupBoardWnd;
class PieceButton;

class CSetupPositionDlg : public QDialog {
  public:
    // Starts from a copy of `current`; the check box takes its side to move.
    CSetupPositionDlg(const chess::GuiPosition& current, const app::AppConfig& config,
                      views::BoardArt& art, const app::MessageCatalog& catalog,
                      QWidget* parent = nullptr);

    // The position set up; after OK with its castling rights from the
    // placement, no en-passant square and the move counters of a new game.
    const chess::GuiPosition& Position() const { return working_; }
    // The position as FEN, for the new game's start.
    std::string Fen() const;

    CSetupBoardWnd& Board() const { return *board_; }
    QCheckBox& WhiteToMoveBox() const { return *whiteToMove_; }
    // The twelve piece buttons, white and black king first, as the dialog lists them.
    const std::vector<PieceButton*>& PieceButtons() const { return pieceButtons_; }

    // Checks the position as OK does, without closing: the side to move
    // from the check box, castling rights from the placement, a plausible
    // set-up, the side not to move not in check.
    bool CheckPosition();

    void accept() override;

  private:
    void Clear();
    QString Text(app::MessageKey key) const;

    chess::GuiPosition working_;
    const app::MessageCatalog& catalog_;
    CSetupBoardWnd* board_;
    QCheckBox* whiteToMove_;
    std::vector<PieceButton*> pieceButtons_;
};

}  // namespace velmora::dialogs
