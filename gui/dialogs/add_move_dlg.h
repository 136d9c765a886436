// A move that leaves the stored line: the lines already there (one summary
// per continuation, the first selected) and how to add the new move: as a
// new line, as the new main line, or over the selected line. Any other way
// of closing cancels the move.
#pragma once

#include <QDialog>

#include "app/message_catalog.h"
#include "game/game_services.h"
#include "game/move_node.h"

class QListWidget;
class QPushButton;

namespace velmora::dialogs {

class CAddMoveDlg : public QDialog {
  public:
    CAddMoveDlg(const game::MoveNode& current, const app::MessageCatalog& catalog,
                QWidget* parent = nullptr);

    game::AddMoveAnswer Answer() const { return answer_; }

    QListWidget* Lines() const { return lines_; }
    // 1 new line, 2 new main line, 3 overwrite.
    QPushButton* Button(game::AddMoveButton button) const;
    QPushButton* CancelButton() const { return cancel_; }

  private:
    void Choose(game::AddMoveButton button);

    game::AddMoveAnswer answer_;
    QListWidget* lines_;
    QPushButton* buttons_[3] = {};
    QPushButton* cancel_;
};

}  // namespace velmora::dialogs
