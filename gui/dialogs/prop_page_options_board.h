// The Board page of the options: move sound, last-move arrow, animation and
// replay speed, the piece set, the board and its square colours, with a
// preview board that shows the working choice at once.
#pragma once

#include <QWidget>
#include <array>

#include "app/app_config.h"
#include "app/message_catalog.h"
#include "chess/gui_position.h"

class QCheckBox;
class QPushButton;

namespace velmora::views {
class BoardArt;
class CBoardWnd;
}  // namespace velmora::views

namespace velmora::dialogs {

class ChoiceCombo;

class CPropPageOptionsBoard : public QWidget {
  public:
    // The catalogue and the art must outlive the page.
    CPropPageOptionsBoard(const app::AppConfig& config, const app::MessageCatalog& catalog,
                          views::BoardArt& art, QWidget* parent = nullptr);

    // Set by any click or choice on the page's controls.
    bool Changed() const { return changed_; }
    // Writes the page's values into `config`.
    void StoreInto(app::AppConfig& config) const;

    // The piece set and board (with its colours) the preview shows.
    const app::PieceSet& WorkingPieces() const { return working_.pieceSet; }
    const app::BoardTheme& WorkingBoard() const { return working_.boardTheme; }

    // The position of the preview: every piece on a light and a dark square.
    static chess::GuiPosition PreviewPosition();

    QCheckBox& MoveSoundBox() const { return *moveSound_; }
    QCheckBox& MarkLastMoveBox() const { return *markLastMove_; }
    ChoiceCombo& AnimationList() const { return *animation_; }
    ChoiceCombo& ReplayList() const { return *replay_; }
    ChoiceCombo& PiecesList() const { return *pieces_; }
    ChoiceCombo& BoardList() const { return *board_; }
    QPushButton& LightButton() const { return *light_; }
    QPushButton& DarkButton() const { return *dark_; }
    views::CBoardWnd& Preview() const { return *preview_; }

  private:
    void MarkChanged() { changed_ = true; }
    void PiecesChosen();
    void BoardChosen();
    void ChooseColour(bool lightSquares);
    void EnableColourButtons();

    const app::MessageCatalog& catalog_;
    // A copy of the settings whose pieces and board are the working ones;
    // the preview draws from it.
    app::AppConfig working_;
    chess::GuiPosition previewPosition_;
    bool changed_ = false;

    QCheckBox* moveSound_;
    QCheckBox* markLastMove_;
    ChoiceCombo* animation_;
    ChoiceCombo* replay_;
    ChoiceCombo* pieces_;
    ChoiceCombo* board_;
    QPushButton* light_;
    QPushButton* dark_;
    views::CBoardWnd* preview_;
};

}  // namespace velmora::dialogs
