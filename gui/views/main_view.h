// The main frame's only child: lays out the board, the notation, the clock
// and the engine information, turns the view's keys into the frame's
// commands, and handles the notation's context-menu commands.
#pragma once

#include <QWidget>

#include "views/board_view_host.h"
#include "views/clock_view.h"
#include "views/command_sink.h"
#include "views/engine_info_view.h"
#include "views/frame_context.h"
#include "views/main_board_view.h"
#include "views/move_path.h"
#include "views/notation_view.h"
#include "views/notation_view_host.h"
#include "views/view_layout.h"

namespace velmora::views {

// The four views.
using BoardViewType = CMainBoardView;
using NotationViewType = CNotationView;
using ClockViewType = CClockView;
using EngineInfoViewType = CEngineInfoView;

class CMainView : public QWidget, public BoardViewHost, public NotationViewHost {
    Q_OBJECT

  public:
    CMainView(QWidget* parent, FrameContext& context, CommandSink& commands, MovePath& movePath);

    // Layout 0 or 1 (kept as the setting layoutMode); a negative mode keeps
    // the current one; any other value only redraws the notation.
    void ApplyLayout(int mode);
    // Repaints the notation from the game (its layout is redone) and, with
    // `board`, the board.
    void RefreshViews(bool board);
    // A command the frame offers first to the view: the notation's context
    // menu. True when the view handled it.
    bool OnCommand(int id);

    int LayoutMode() const { return context_.config.layoutMode; }
    const MainViewLayout& Layout() const { return layout_; }
    LayoutMetrics Metrics() const;

    BoardViewType* Board() const { return board_; }
    NotationViewType* Notation() const { return notation_; }
    ClockViewType* Clock() const { return clock_; }
    EngineInfoViewType* EngineInfo() const { return engineInfo_; }

    // BoardViewHost: the board takes no move while the engine is to move.
    bool EngineThinking() const override;
    void Beep() override;

    // NotationViewHost: the enlarge button and the jumps of the notation.
    QSize MainAreaSize() const override { return size(); }
    void EnlargeNotation() override;
    void RestoreNotation() override;
    void RedrawBoard() override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void StopEngineAndRun(bool (game::ChessGame::*edit)());

    FrameContext& context_;
    CommandSink& commands_;
    BoardViewType* board_;
    NotationViewType* notation_;
    ClockViewType* clock_;
    EngineInfoViewType* engineInfo_;
    MainViewLayout layout_;
};

}  // namespace velmora::views
