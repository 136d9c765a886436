/*
 * Places the board, the notation, the clock and the engine information in the main area and links
 * them to the frame. ApplyLayout computes the rectangles and hands them to the children; a resize
 * and the return from an enlarged notation go through it as well. Keys become command ids posted
 * to the command sink, while OnCommand carries out the notation's menu commands on the game
 * itself. Game, engine and settings are shared through the FrameContext reference, which must
 * outlive this view.
 */
#include "views/main_view.h"

#include <QKeyEvent>

#include "app/desktop_texts.h"
#include "views/command_ids.h"

namespace velmora::views {
namespace {

QRect ToQRect(const ViewRect& r) {
    return {r.x, r.y, r.width, r.height};
}

QString DesktopName(app::DesktopText text, const app::MessageCatalog& catalog) {
    return QString::fromStdU16String(app::Text(text, catalog.SelectedMenuBar()));
}

}  // namespace

CMainView::CMainView(QWidget* parent, FrameContext& context, CommandSink& commands,
                     MovePath& movePath)
    : QWidget(parent), context_(context), commands_(commands) {
    setFocusPolicy(Qt::StrongFocus);
    setObjectName(QStringLiteral("mainView"));
    board_ = new BoardViewType(&context.game.position, context.config, context.boardArt, movePath,
                               *this, context.dialogs, this);
    notation_ = new NotationViewType(this, context, commands, movePath, *this);
    clock_ = new ClockViewType(this, context);
    engineInfo_ = new EngineInfoViewType(this, context);
    // Set after both views exist, so a tick finds a valid notation_. The notation needs the ticks
    // because its compact form shows the engine's analysis.
    engineInfo_->SetTickListener([this] { notation_->EngineTick(); });
    const struct {
        QWidget* view;
        app::DesktopText name;
        const char* id;
    } views[] = {{board_, app::DesktopText::BoardView, "board"},
                 {notation_, app::DesktopText::NotationView, "notation"},
                 {clock_, app::DesktopText::ClockView, "clock"},
                 {engineInfo_, app::DesktopText::EngineInfoView, "engineInfo"}};
    for (const auto& v : views) {
        v.view->setObjectName(QString::fromLatin1(v.id));
        v.view->setAccessibleName(DesktopName(v.name, context.catalog));
    }
    // Hidden until ApplyLayout sets the visibility from the computed layout.
    engineInfo_->hide();
    // Keys reach the board first (a typed move); the ones it does not take
    // (the arrows, Enter) come on to this view as the frame's commands.
    setFocusProxy(board_);
}

bool CMainView::EngineThinking() const {
    return context_.engine.State() == kEngineThinking;
}

void CMainView::Beep() {
    context_.platform.Beep();
}

// Lays the notation over the whole main area. The notation sees from its new width that it is as
// wide as this view and switches to its wide mode by itself. The stored layoutMode is not touched,
// so RestoreNotation can compute the former places from it.
void CMainView::EnlargeNotation() {
    notation_->raise();
    notation_->setGeometry(rect());
}

void CMainView::RestoreNotation() {
    ApplyLayout(-1);
    // Back in its place the notation is no longer on top of the others.
    notation_->lower();
}

void CMainView::RedrawBoard() {
    board_->update();
}

LayoutMetrics CMainView::Metrics() const {
    const QFontMetrics metrics = fontMetrics();
    // The width is at least one pixel, even for a font that reports an average of zero.
    return {metrics.lineSpacing(), std::max(1, metrics.averageCharWidth())};
}

// ApplyLayout(0) stores 0 and then lays out, ApplyLayout(-1) lays out again from the stored mode,
// and ApplyLayout(2) returns early with the children's places unchanged.
void CMainView::ApplyLayout(int mode) {
    if (mode >= 0) {
        if (mode > 1) {
            notation_->update();
            return;
        }
        context_.config.layoutMode = mode;
    }
    layout_ = ComputeLayout(context_.config.layoutMode, width(), height(), Metrics());
    board_->setGeometry(ToQRect(layout_.board));
    notation_->setGeometry(ToQRect(layout_.notation));
    clock_->setGeometry(ToQRect(layout_.clock));
    engineInfo_->setGeometry(ToQRect(layout_.engineInfo));
    engineInfo_->setVisible(layout_.engineInfoVisible);
    RefreshViews(true);
}

// The notation is invalidated in both cases: ResetChecksum drops its layout and schedules its
// repaint.
void CMainView::RefreshViews(bool board) {
    if (board) board_->update();
    notation_->ResetChecksum();
}

void CMainView::resizeEvent(QResizeEvent*) {
    // A desktop window changes its size; the layout follows it.
    ApplyLayout(-1);
}

// The command is chosen first and the modifiers are tested after the switch. Ctrl+Left therefore
// goes to the base class instead of stepping back, while the page keys return inside the switch
// and scroll with or without a modifier.
void CMainView::keyPressEvent(QKeyEvent* event) {
    int command = 0;
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            command = ID_TOOL_LAYOUT;
            break;
        case Qt::Key_Left:
            command = ID_TOOL_BACK;
            break;
        case Qt::Key_Right:
            command = ID_TOOL_FORWARD;
            break;
        case Qt::Key_Up:
            command = ID_EDIT_GOTO_START;
            break;
        case Qt::Key_Down:
        case Qt::Key_End:
            command = ID_EDIT_GOTO_END;
            break;
        case Qt::Key_Home: {
            // The start of the game: Go To Start stops at each branch point
            // on the way, so it is posted once more per variation level.
            int branches = 0;
            // Counts the moves on the way to the root that are not main continuations. With two of
            // them the loop below posts two commands and the end of the function a third.
            for (const game::MoveNode* n = context_.game.Current(); n && !n->IsRoot();
                 n = n->parent)
                branches += n->IsMainContinuation() ? 0 : 1;
            for (int i = 0; i < branches; ++i) commands_.PostCommand(ID_EDIT_GOTO_START);
            command = ID_EDIT_GOTO_START;
            break;
        }
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // The notation scrolls; the game stays where it is.
            notation_->ScrollPages(event->key() == Qt::Key_PageUp ? -1 : 1);
            return;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    commands_.PostCommand(command);
}

// Runs one edit of the game tree with the engine stopped first, so that no search goes on over
// moves being changed. Analysis is requested again afterwards if the game is in that mode.
void CMainView::StopEngineAndRun(bool (game::ChessGame::*edit)()) {
    game::ChessGame& game = context_.game;
    context_.engine.Stop();
    (game.*edit)();
    RefreshViews(true);
    if (game.playMode == game::Analyse) context_.engine.Request(kEngineAnalysing);
}

// True means that the id belongs to the notation's menu, even if the command was refused with a
// beep; false leaves the id to the caller.
bool CMainView::OnCommand(int id) {
    game::ChessGame& game = context_.game;
    switch (id) {
        case ID_NOTATION_DELETE_LINE:
            if (!game::ChessGame::InVariation(game.Current())) {
                context_.platform.Beep();
                return true;
            }
            StopEngineAndRun(&game::ChessGame::DeleteVariation);
            return true;
        case ID_NOTATION_PROMOTE_LINE:
            if (!game::ChessGame::InVariation(game.Current())) {
                context_.platform.Beep();
                return true;
            }
            StopEngineAndRun(&game::ChessGame::PromoteVariation);
            return true;
        case ID_NOTATION_DELETE_REMAINING:
            if (!game.Current()->firstChild) {
                context_.platform.Beep();
                return true;
            }
            game.DeleteRemainingMoves();
            RefreshViews(true);
            return true;
        case ID_NOTATION_ENTER_COMMENT:
            // The root carries no move to comment on, so the dialog is not opened there. A comment
            // leaves the position alone, hence the refresh without the board.
            if (!game.Current()->IsRoot() &&
                context_.dialogs.EditComment(game.tree, *game.Current()))
                RefreshViews(false);
            return true;
        case ID_NOTATION_HUMAN_HUMAN:
            context_.engine.Stop();
            // From HumanHuman the mode goes to CompHuman; from the other modes, analysis included,
            // it goes to HumanHuman.
            game.playMode = game.playMode == game::HumanHuman ? game::CompHuman : game::HumanHuman;
            RefreshViews(false);
            return true;
        default:
            return false;
    }
}

}  // namespace velmora::views
