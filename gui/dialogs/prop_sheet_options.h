// The options as tabs: Board, Input, Engine and Level with their catalogue
// titles, then Online. It holds the pages; the options dialog runs it.
#pragma once

#include <QTabWidget>

#include "dialogs/dialog_service.h"

namespace velmora::views {
class BoardArt;
}

namespace velmora::dialogs {

class CPropPageOptionsBoard;
class CPropPageOptionsInput;
class CPropPageOptionsEngine;
class CPropPageOptionsLevel;
class CPropPageOptionsOnline;

class CPropSheetOptions : public QTabWidget {
  public:
    enum Page { BoardPage, InputPage, EnginePage, LevelPage, OnlinePage };

    // The request (its settings and level), the catalogue and the art must
    // outlive the sheet. It opens on the request's remembered page.
    CPropSheetOptions(const OptionsRequest& request, const app::MessageCatalog& catalog,
                      views::BoardArt& art, QWidget* parent = nullptr);

    // Some page's changed flag is set (the Online page has its own).
    bool Changed() const;

    CPropPageOptionsBoard& Board() const { return *board_; }
    CPropPageOptionsInput& Input() const { return *input_; }
    CPropPageOptionsEngine& Engine() const { return *engine_; }
    CPropPageOptionsLevel& Level() const { return *level_; }
    CPropPageOptionsOnline& Online() const { return *online_; }

  private:
    CPropPageOptionsBoard* board_;
    CPropPageOptionsInput* input_;
    CPropPageOptionsEngine* engine_;
    CPropPageOptionsLevel* level_;
    CPropPageOptionsOnline* online_;
};

}  // namespace velmora::dialogs
