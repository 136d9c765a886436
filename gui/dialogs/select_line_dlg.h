// Forward where several moves continue: a small board with the current
// position and one summary per continuation. Choosing an entry (a click, or
// Enter on the selected one) closes the dialog at once with it.
#pragma once

#include <QDialog>

#include "app/app_config.h"
#include "app/message_catalog.h"
#include "chess/gui_position.h"
#include "game/move_node.h"

class QListWidget;

namespace velmora::views {
class BoardArt;
class CBoardWnd;
}  // namespace velmora::views

namespace velmora::dialogs {

class CSelectLineDlg : public QDialog {
  public:
    CSelectLineDlg(const game::MoveNode& current, const chess::GuiPosition& position,
                   const app::AppConfig& config, views::BoardArt& art,
                   const app::MessageCatalog& catalog, QWidget* parent = nullptr);

    // The chosen continuation's index, -1 when the dialog was closed without.
    int Chosen() const { return chosen_; }

    QListWidget* Lines() const { return lines_; }
    views::CBoardWnd& Board() const { return *board_; }

  private:
    chess::GuiPosition position_;
    int chosen_ = -1;
    QListWidget* lines_;
    views::CBoardWnd* board_;
};

}  // namespace velmora::dialogs
