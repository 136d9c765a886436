// A plain notation until the real notation view arrives: the game's move
// text wrapped to the view, the current move in red, kept in sight.
#pragma once

#include <QFrame>

#include "game/chess_game.h"

namespace velmora::views {

class CNotationPlaceholder : public QFrame {
    Q_OBJECT

  public:
    CNotationPlaceholder(QWidget* parent, game::ChessGame& game);

    // The next paint lays the text out again (a refresh of the views).
    void ResetChecksum() { update(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    game::ChessGame& game_;
};

}  // namespace velmora::views
