// The Input page of the options: one-tap input, legal-move marks, what a new
// move off the stored line does, and who plays.
#pragma once

#include <QWidget>

#include "app/app_config.h"
#include "app/message_catalog.h"
#include "game/chess_game.h"

class QCheckBox;

namespace velmora::dialogs {

class ChoiceCombo;

class CPropPageOptionsInput : public QWidget {
  public:
    CPropPageOptionsInput(const app::AppConfig& config, game::PlayMode playMode,
                          const app::MessageCatalog& catalog, QWidget* parent = nullptr);

    bool Changed() const { return changed_; }
    void StoreInto(app::AppConfig& config) const;
    // The play mode Players names (anything else plays against the computer).
    game::PlayMode PlayMode() const;

    QCheckBox& OneTapBox() const { return *oneTap_; }
    QCheckBox& LegalMovesBox() const { return *legalMoves_; }
    ChoiceCombo& NewMoveList() const { return *newMove_; }
    ChoiceCombo& PlayersList() const { return *players_; }

  private:
    void MarkChanged() { changed_ = true; }

    bool changed_ = false;
    QCheckBox* oneTap_;
    QCheckBox* legalMoves_;
    ChoiceCombo* newMove_;
    ChoiceCombo* players_;
};

}  // namespace velmora::dialogs
