// A plain notation until the real notation view arrives: the game's move
// text wrapped to the view, the current move in red, kept in sight; during
// tactics training the prompt above it.
#pragma once

#include <QFrame>

#include "app/message_catalog.h"
#include "game/chess_game.h"

namespace velmora::views {

class CNotationPlaceholder : public QFrame {
    Q_OBJECT

  public:
    CNotationPlaceholder(QWidget* parent, game::ChessGame& game,
                         const app::MessageCatalog& catalog);

    // What the view shows: the moves, or during training the prompt and
    // the moves played so far (never the stored solution).
    QString DisplayedText() const;

    // The next paint lays the text out again (a refresh of the views).
    void ResetChecksum() { update(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString Prompt() const;
    int PromptLength() const;

    game::ChessGame& game_;
    const app::MessageCatalog& catalog_;
};

}  // namespace velmora::views
