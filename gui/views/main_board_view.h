// The main view's board: the interactive board whose promotion question goes
// through the program's dialogs like every other question of the frame.
#pragma once

#include "dialogs/dialog_service.h"
#include "views/board_view.h"

namespace velmora::views {

class CMainBoardView : public CBoardView {
  public:
    CMainBoardView(const chess::GuiPosition* position, app::AppConfig& config, BoardArt& art,
                   MovePath& movePath, BoardViewHost& host, dialogs::DialogService& dialogs,
                   QWidget* parent = nullptr)
        : CBoardView(position, config, art, movePath, host, parent), dialogs_(dialogs) {}

  protected:
    chess::PieceCode AskPromotion(const chess::GuiPosition& after, bool white) override {
        return dialogs_.Promotion(white, after);
    }

  private:
    dialogs::DialogService& dialogs_;
};

}  // namespace velmora::views
