#include "views/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <cstdlib>

#include "app/command_line.h"
#include "app/file_names.h"
#include "app/text_encoding.h"
#include "chess/fen_text.h"
#include "database/game_io.h"
#include "game/pgn_reader.h"
#include "game/pgn_writer.h"
#include "game/text_codec.h"
#include "views/command_ids.h"

namespace velmora::views {
namespace {

using app::MessageKey;

// The three top labels of each language's menu bar.
struct TopLabels {
    const char16_t* file;
    const char16_t* edit;
    const char16_t* help;
};

TopLabels MenuLabels(app::MenuBar bar) {
    switch (bar) {
        case app::MenuBar::German:
            return {u"Datei", u"Bearb.", u"? "};
        case app::MenuBar::Spanish:
            return {u"Archivo", u"Editar", u"? "};
        case app::MenuBar::French:
            return {u"Fichier", u"Editier", u"? "};
        case app::MenuBar::Italian:
            return {u"File", u"Modifica", u"? "};
        case app::MenuBar::Dutch:
            return {u"Bestand", u"Bew.", u"? "};
        case app::MenuBar::Swedish:
            return {u"Arkiv", u"Red", u"Hjälp"};
        case app::MenuBar::English:
            break;
    }
    return {u"File", u"Edit", u"Help"};
}

// A top label with its first letter as the Alt key's mnemonic.
QString WithMnemonic(const char16_t* label) {
    QString text = QString::fromUtf16(label);
    if (!text.isEmpty() && text.front().isLetter()) text.prepend(QLatin1Char('&'));
    return text;
}

// A menu item text from the catalogue: '&' would read as a mnemonic.
QString MenuText(const std::u16string& text) {
    return QString::fromStdU16String(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

bool IsValidMove(const chess::GuiMove& move) {
    return !move.IsNull() && chess::OnBoard(move.from) && chess::OnBoard(move.to) &&
           move.from != move.to;
}

struct ToolButton {
    int id;
    const char* icon;  // under the assets' icons/
    app::DesktopText tip;
    const char* key;           // the view's key for it, shown in the tool tip
    const char16_t* fallback;  // the button's text while its icon is missing
};

const ToolButton kToolButtons[] = {
    {ID_TOOL_BACK, "back.png", app::DesktopText::ToolBack, "Left", u"\u25C0"},
    {ID_TOOL_FORWARD, "forward.png", app::DesktopText::ToolForward, "Right", u"\u25B6"},
    {ID_TOOL_COMPUTER_MOVE, "computer-move.png", app::DesktopText::ToolComputerMove, nullptr,
     u"\u265E!"},
    {ID_TOOL_ANALYSIS, "analysis.png", app::DesktopText::ToolAnalysis, nullptr, u"\u221E"},
    {ID_TOOL_LAYOUT, "layout.png", app::DesktopText::ToolLayout, "Return", u"\u25A3"},
    {ID_TOOL_FLIP_BOARD, "flip-board.png", app::DesktopText::ToolFlipBoard, nullptr, u"\u21C5"},
    {ID_HELP_HINT, "hint.png", app::DesktopText::ToolBack, nullptr, u"?"},
};

}  // namespace

CMainFrame::BusyScope::~BusyScope() {
    if (--frame_.busy_ == 0 && !frame_.pending_.empty()) frame_.ScheduleDrain();
}

void CMainFrame::GuardedPlatform::Wait(int ms) {
    BusyScope busy(frame_);
    platform_.Wait(ms);
}

CMainFrame::CMainFrame(FrameContext& context)
    : context_(context),
      platform_(*this, context.platform),
      viewContext_{context.config,          context.catalog, context.game, context.database,
                   context.engine,          context.dialogs, platform_,    context.clock,
                   context.assetsDirectory, nullptr} {
    setWindowTitle(QStringLiteral("Velmora 2"));
    setObjectName(QStringLiteral("mainFrame"));
    setAcceptDrops(true);

    game::GameServices& services = context_.game.services;
    services.addMoveDialog = this;
    services.engine = this;
    services.view = this;
    services.messages = this;

    mainView_ = new CMainView(this, viewContext_, *this, *this);
    setCentralWidget(mainView_);
    setFocusProxy(mainView_);
    BuildMenus();
    BuildToolBar();

    replayTimer_.setObjectName(QStringLiteral("replayTimer"));
    connect(&replayTimer_, &QTimer::timeout, this, [this] {
        // A tick during a running handler is skipped; the next one comes.
        if (busy_ == 0) ReplayStep();
    });
    connect(&updateTimer_, &QTimer::timeout, this, &CMainFrame::UpdateCommandStates);
    updateTimer_.start(200);
    UpdateCommandStates();
}

CMainFrame::~CMainFrame() {
    game::GameServices& services = context_.game.services;
    if (services.addMoveDialog == this) services.addMoveDialog = nullptr;
    if (services.engine == this) services.engine = nullptr;
    if (services.view == this) services.view = nullptr;
    if (services.messages == this) services.messages = nullptr;
}

QString CMainFrame::CatalogText(MessageKey key) const {
    return MenuText(context_.catalog.Text(key));
}

QString CMainFrame::DesktopText(app::DesktopText text) const {
    return QString::fromStdU16String(app::Text(text, context_.catalog.SelectedMenuBar()));
}

QAction* CMainFrame::AddAction(QMenu* menu, int id, const QString& text,
                               const QKeySequence& shortcut) {
    auto* action = new QAction(text, this);
    action->setObjectName(QStringLiteral("command%1").arg(id));
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    if (menu) menu->addAction(action);
    actions_[id] = action;
    return action;
}

void CMainFrame::BuildMenus() {
    const TopLabels labels = MenuLabels(context_.catalog.SelectedMenuBar());
    QMenu* file = menuBar()->addMenu(WithMnemonic(labels.file));
    QMenu* edit = menuBar()->addMenu(WithMnemonic(labels.edit));
    QMenu* help = menuBar()->addMenu(WithMnemonic(labels.help));
    menus_ = {file, edit, help};
    for (QMenu* menu : menus_)
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);

    AddAction(file, ID_FILE_NEW_GAME, CatalogText(MessageKey::FileNewGame), QKeySequence::New);
    AddAction(file, ID_FILE_LOAD_GAME, CatalogText(MessageKey::FileLoadGame), QKeySequence::Open);
    AddAction(file, ID_FILE_LOAD_NEXT_GAME, CatalogText(MessageKey::FileLoadNextGame));
    AddAction(file, ID_FILE_SAVE_GAME, CatalogText(MessageKey::FileSaveGame), QKeySequence::Save);
    AddAction(file, ID_FILE_TACTICS_TRAINING, CatalogText(MessageKey::FileTacticsTraining));
    file->addSeparator();
    AddAction(file, ID_FILE_EXIT, CatalogText(MessageKey::FileExit),
              QKeySequence(Qt::CTRL | Qt::Key_Q));

    AddAction(edit, ID_EDIT_GAME_DETAILS, CatalogText(MessageKey::EditGameDetails));
    AddAction(edit, ID_EDIT_SETUP_POSITION, CatalogText(MessageKey::EditSetupPosition));
    AddAction(edit, ID_EDIT_SEARCH_ONLINE, CatalogText(MessageKey::EditSearchOnline));
    edit->addSeparator();
    AddAction(edit, ID_EDIT_GOTO_START, CatalogText(MessageKey::EditGotoStartOfGame));
    AddAction(edit, ID_EDIT_GOTO_END, CatalogText(MessageKey::EditGotoEndOfGame));
    AddAction(edit, ID_EDIT_REPLAY_GAME, CatalogText(MessageKey::EditReplayGame))
        ->setCheckable(true);
    edit->addSeparator();
    AddAction(edit, ID_EDIT_COPY_POSITION, DesktopText(app::DesktopText::CopyPosition),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    AddAction(edit, ID_EDIT_COPY_GAME, DesktopText(app::DesktopText::CopyGame), QKeySequence::Copy);
    AddAction(edit, ID_EDIT_PASTE, DesktopText(app::DesktopText::Paste), QKeySequence::Paste);
    edit->addSeparator();
    AddAction(edit, ID_EDIT_OPTIONS, CatalogText(MessageKey::EditOptions));

    AddAction(help, ID_HELP_HINT, CatalogText(MessageKey::HelpHint));
    AddAction(help, ID_HELP_SHOW_THREAT, CatalogText(MessageKey::HelpShowThreat));
    help->addSeparator();
    AddAction(help, ID_HELP_HELP, CatalogText(MessageKey::HelpHelp), QKeySequence::HelpContents);
    AddAction(help, ID_HELP_ABOUT, CatalogText(MessageKey::HelpAbout));
}

void CMainFrame::BuildToolBar() {
    toolBar_ = addToolBar(DesktopText(app::DesktopText::ToolBar));
    toolBar_->setObjectName(QStringLiteral("toolBar"));
    toolBar_->setAccessibleName(DesktopText(app::DesktopText::ToolBar));
    toolBar_->setMovable(false);
    toolBar_->setFloatable(false);
    const std::filesystem::path icons = context_.assetsDirectory / "icons";
    for (const ToolButton& button : kToolButtons) {
        QAction* action = actions_.count(button.id) ? actions_[button.id] : nullptr;
        if (!action) action = AddAction(nullptr, button.id, QString::fromUtf16(button.fallback));
        QString tip =
            button.id == ID_HELP_HINT ? CatalogText(MessageKey::HelpHint) : DesktopText(button.tip);
        tip.remove(QLatin1Char('&'));
        if (button.key)
            tip += QStringLiteral(" (%1)").arg(
                QKeySequence(QString::fromLatin1(button.key)).toString(QKeySequence::NativeText));
        action->setToolTip(tip);
        if (button.id == ID_TOOL_ANALYSIS || button.id == ID_TOOL_LAYOUT ||
            button.id == ID_TOOL_FLIP_BOARD)
            action->setCheckable(true);
        toolBar_->addAction(action);
        QWidget* widget = toolBar_->widgetForAction(action);
        widget->setAccessibleName(tip);
        widget->setObjectName(QStringLiteral("tool%1").arg(button.id));
        auto* toolButton = qobject_cast<QToolButton*>(widget);
        const QString iconFile = QString::fromStdString((icons / button.icon).string());
        if (QFileInfo::exists(iconFile)) {
            toolButton->setIcon(QIcon(iconFile));
            toolButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
        } else {
            // Until the icon is there the button shows a symbol of its own.
            toolButton->setText(QString::fromUtf16(button.fallback));
            toolButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
        }
    }
}

QAction* CMainFrame::Action(int id) const {
    const auto found = actions_.find(id);
    return found == actions_.end() ? nullptr : found->second;
}

QMenu* CMainFrame::Menu(int index) const {
    return index >= 0 && index < static_cast<int>(menus_.size()) ? menus_[index] : nullptr;
}

void CMainFrame::UpdateCommandStates() {
    const game::ChessGame& game = context_.game;
    const game::MoveNode* current = game.Current();
    const bool atRoot = current->IsRoot();
    const bool hasNext = current->firstChild != nullptr;
    const bool inVariation = game::ChessGame::InVariation(current);
    const int state = context_.engine.State();

    Action(ID_FILE_LOAD_NEXT_GAME)
        ->setEnabled(!context_.database.fileName.empty() && context_.database.currentGame != 0);
    QAction* start = Action(ID_EDIT_GOTO_START);
    start->setText(CatalogText(inVariation ? MessageKey::EditGotoStartOfLine
                                           : MessageKey::EditGotoStartOfGame));
    start->setEnabled(!atRoot);
    QAction* end = Action(ID_EDIT_GOTO_END);
    end->setText(
        CatalogText(inVariation ? MessageKey::EditGotoEndOfLine : MessageKey::EditGotoEndOfGame));
    end->setEnabled(hasNext);
    Action(ID_EDIT_REPLAY_GAME)->setEnabled(hasNext);
    Action(ID_EDIT_REPLAY_GAME)->setChecked(replayRunning_);
    Action(ID_HELP_SHOW_THREAT)->setEnabled(state != kEngineThinking);
    Action(ID_TOOL_BACK)->setEnabled(!atRoot);
    Action(ID_TOOL_FORWARD)->setEnabled(hasNext);
    Action(ID_TOOL_ANALYSIS)->setChecked(state == kEngineAnalysing);
    Action(ID_TOOL_LAYOUT)->setChecked(context_.config.layoutMode == 1);
    Action(ID_TOOL_FLIP_BOARD)->setChecked(context_.config.flipBoard == 1);
}

// --- posted messages ---------------------------------------------------------

void CMainFrame::Post(std::function<void()> message) {
    pending_.push_back(std::move(message));
    ScheduleDrain();
}

void CMainFrame::ScheduleDrain() {
    if (drainScheduled_) return;
    drainScheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            drainScheduled_ = false;
            Drain();
        },
        Qt::QueuedConnection);
}

void CMainFrame::Drain() {
    while (busy_ == 0 && !pending_.empty() && !closed_) {
        std::function<void()> message = std::move(pending_.front());
        pending_.pop_front();
        BusyScope busy(*this);
        message();
        UpdateCommandStates();
    }
}

void CMainFrame::PostCommand(int id) {
    Post([this, id] { DispatchCommand(id); });
}

void CMainFrame::PostEngineMove(const chess::GuiMove& move, std::uint32_t requestNumber) {
    // From the engine's worker: only the queued call crosses to this thread.
    QMetaObject::invokeMethod(
        this,
        [this, move, requestNumber] {
            Post([this, move, requestNumber] { OnEngineMove(move, requestNumber); });
        },
        Qt::QueuedConnection);
}

void CMainFrame::OnCommand(int id) {
    if (busy_ > 0 || closed_) {
        PostCommand(id);
        return;
    }
    BusyScope busy(*this);
    DispatchCommand(id);
    UpdateCommandStates();
}

void CMainFrame::SendUserMove(const chess::GuiMove& move) {
    if (busy_ > 0 || closed_) {
        // A move entered while another handler runs would land in a game
        // that is about to change.
        Beep();
        return;
    }
    BusyScope busy(*this);
    PlayMoveMessage(move, MOVE_USER, nullptr);
    UpdateCommandStates();
}

void CMainFrame::SendReplay(game::MoveNode& node) {
    if (closed_) return;
    BusyScope busy(*this);
    PlayMoveMessage(node.move, MOVE_REPLAY, &node);
    UpdateCommandStates();
}

void CMainFrame::OnEngineMove(const chess::GuiMove& move, std::uint32_t requestNumber) {
    if (!context_.engine.AcceptEngineMove(requestNumber)) return;
    PlayMoveMessage(move, MOVE_ENGINE, nullptr);
}

void CMainFrame::DispatchCommand(int id) {
    if (id != ID_EDIT_REPLAY_GAME && replayRunning_) StopReplay();
    if (mainView_->OnCommand(id)) return;
    switch (id) {
        case ID_FILE_NEW_GAME:
            return NewGame();
        case ID_FILE_LOAD_GAME:
            return LoadGame();
        case ID_FILE_LOAD_NEXT_GAME:
            return LoadNextGame();
        case ID_FILE_SAVE_GAME:
            return GameDetails(true);
        case ID_FILE_TACTICS_TRAINING:
            return TacticsTraining();
        case ID_FILE_EXIT:
            // Closed from the event loop, once this handler has returned.
            QTimer::singleShot(0, this, [this] { close(); });
            return;
        case ID_EDIT_GAME_DETAILS:
            return GameDetails(false);
        case ID_EDIT_SETUP_POSITION:
            return SetupPosition();
        case ID_EDIT_SEARCH_ONLINE:
            return SearchOnline();
        case ID_EDIT_GOTO_START:
            return GotoStart();
        case ID_EDIT_GOTO_END:
            return GotoEnd();
        case ID_EDIT_REPLAY_GAME:
            return ReplayGame();
        case ID_EDIT_OPTIONS:
            return Options();
        case ID_HELP_HINT:
            return Hint();
        case ID_HELP_SHOW_THREAT:
            return ShowThreat();
        case ID_HELP_HELP:
            return Help();
        case ID_HELP_ABOUT:
            return About();
        case ID_TOOL_BACK:
            return Back();
        case ID_TOOL_FORWARD:
            return Forward();
        case ID_TOOL_COMPUTER_MOVE:
            return ComputerMove();
        case ID_TOOL_ANALYSIS:
            return ToggleAnalysis();
        case ID_TOOL_LAYOUT:
            return SwitchLayout();
        case ID_TOOL_FLIP_BOARD:
            return FlipBoard();
        case ID_EDIT_COPY_POSITION:
            return CopyPosition();
        case ID_EDIT_COPY_GAME:
            return CopyGame();
        case ID_EDIT_PASTE:
            return Paste();
        default:
            return;
    }
}

// --- the move message -----------------------------------------------------------

void CMainFrame::PlayMoveMessage(const chess::GuiMove& move, MoveSource source,
                                 game::MoveNode* node) {
    game::ChessGame& game = context_.game;
    FrameEngine& engine = context_.engine;
    BoardViewType* board = mainView_->Board();

    // 1. Only a real move.
    if (!IsValidMove(move)) return;
    // 2. The engine goes on only when the user played the move it ponders on.
    const bool ponderHit = source == MOVE_USER && engine.PonderHitTest(move);
    if (!ponderHit) engine.Stop();
    // 3. A finished game takes no more moves.
    if (game.Current()->endFlags != 0) {
        engine.Stop();
        Beep();
        board->update();
        return;
    }
    // 4. Training accepts only the moves stored after this position.
    if (game.TacticsMode && !TacticsAllows(move)) {
        Wait(250);
        if (context_.dialogs.AskYesNo(context_.catalog.Text(MessageKey::NotTheRightMove),
                                      context_.catalog.Text(MessageKey::TacticsTraining)))
            PostCommand(ID_HELP_HINT);
        board->update();
        return;
    }
    // 5. Into the game.
    if (source == MOVE_REPLAY) {
        if (!node || !game.StepForward(node)) return;
    } else if (game.PlayMove(move, true)) {
        engine.Stop();  // the user cancelled the Add Move question
        return;
    }
    // 6. On the board and in the notation.
    board->ShowMove(move, source != MOVE_USER);
    mainView_->RefreshViews(false);
    // 7. Replayed moves are silent.
    if (source != MOVE_REPLAY) PlayMoveSound(move);
    // 8. The engine's move: its arrow, its score, and the coach.
    const EngineSnapshot result = source == MOVE_ENGINE ? engine.Snapshot() : EngineSnapshot{};
    if (source == MOVE_ENGINE) {
        if (context_.config.markLastMove) board->DrawArrow(move.from, move.to, kComputerMoveArrow);
        if (result.lastScore != kNoEngineScore) {
            game.Current()->evaluation = result.lastScore;
            if (context_.config.coach && game.IsCoachBlunder(engine.LevelType())) {
                Wait(500);
                if (context_.dialogs.AskYesNo(context_.catalog.Text(MessageKey::CoachBadMove),
                                              context_.catalog.Text(MessageKey::Coach))) {
                    UndoCounter = 2;
                    PostCommand(ID_TOOL_BACK);
                    PostCommand(ID_TOOL_BACK);
                    return;
                }
            }
        }
    }
    // 9. Training: the puzzle's reply, or the next puzzle.
    const game::MoveNode* now = game.Current();
    if (game.TacticsMode) {
        Wait(250);
        if (now->firstChild) {
            if (!TraineeToMove()) PostCommand(ID_TOOL_FORWARD);
        } else if (context_.dialogs.AskYesNo(context_.catalog.Text(MessageKey::TacticsContinue),
                                             context_.catalog.Text(MessageKey::TacticsTraining))) {
            PostCommand(ID_FILE_TACTICS_TRAINING);
        } else {
            game.TacticsMode = 0;
            mainView_->RefreshViews(false);
            return;
        }
    }
    // 10. The end of the game.
    if (now->endFlags != 0) {
        engine.Stop();
        if (!game.TacticsMode) {
            const std::string_view key = game::ChessGame::EndMessage(*now);
            if (const auto found = app::FindMessageKey(key))
                context_.dialogs.ShowMessage(context_.catalog.Text(*found));
        }
        return;
    }
    // 11. The engine's next task.
    switch (source) {
        case MOVE_USER:
            if (game.playMode == game::CompHuman) {
                if (ponderHit) {
                    engine.PonderHit();
                } else {
                    engine.Stop();
                    engine.Request(kEngineThinking);
                }
            } else if (game.playMode == game::Analyse) {
                engine.Request(kEngineAnalysing);
            }
            break;
        case MOVE_REPLAY:
            RestartAnalysisInAnalyse();
            break;
        case MOVE_ENGINE:
            if (context_.config.permanentBrain && IsValidMove(result.ponderMove)) {
                engine.SetExpectedMove(result.ponderMove);
                engine.Request(kEnginePondering);
            }
            break;
    }
}

void CMainFrame::PlayMoveSound(const chess::GuiMove& move) {
    if (!context_.config.moveSound) return;
    const bool capture = move.captured != chess::Empty;
    const int number = 1 + std::rand() % (capture ? 4 : 5);
    context_.platform.PlaySound((capture ? "WAV_CAP" : "WAV_MOV") + std::to_string(number));
}

bool CMainFrame::TacticsAllows(const chess::GuiMove& move) const {
    for (const game::MoveNode* child = context_.game.Current()->firstChild; child;
         child = child->nextSibling)
        if (chess::SameMove(child->move, move)) return true;
    return false;
}

bool CMainFrame::TraineeToMove() const {
    // The trainee plays the side to move in the puzzle's start position.
    const std::string& fen = context_.game.header.fen;
    const std::size_t blank = fen.find(' ');
    const bool traineeWhite = blank == std::string::npos || fen.compare(blank + 1, 1, "b") != 0;
    return (context_.game.position.whiteToMove != 0) == traineeWhite;
}

// --- commands -----------------------------------------------------------------

void CMainFrame::Refresh(bool board) {
    mainView_->RefreshViews(board);
}

void CMainFrame::RestartAnalysisInAnalyse() {
    if (context_.game.playMode == game::Analyse) context_.engine.Request(kEngineAnalysing);
}

void CMainFrame::Wait(int ms) {
    platform_.Wait(ms);
}

void CMainFrame::Beep() {
    context_.platform.Beep();
}

void CMainFrame::NewGame() {
    // The reset stops the engine and starts in CompHuman.
    context_.game.NewGame();
    Refresh(true);
}

void CMainFrame::LoadGame() {
    database::GameDatabase& db = context_.database;
    if (db.fileName.empty()) {
        const auto chosen = context_.dialogs.OpenDatabaseFile(u"Select Database");
        if (!chosen) return;
        if (!db.OpenDatabase(*chosen)) {
            context_.dialogs.ShowMessage(context_.catalog.Text(MessageKey::CannotOpenFiles));
            return;
        }
    }
    game::ChessGame& game = context_.game;
    const game::PlayMode mode = game.playMode;
    const bool analysing = context_.engine.State() == kEngineAnalysing;
    context_.engine.Stop();
    const dialogs::SelectGameResult result = context_.dialogs.SelectGame(
        {db, context_.config.gameListFlags, context_.config.gameListColumnWidths});
    context_.config.gameListColumnWidths = result.columnWidths;
    if (result.accepted && result.game > 0) {
        context_.config.gameListFlags = result.flags;
        database::LoadGame(db, game, result.game);
        Refresh(true);
    }
    game.playMode = mode;
    if (analysing) context_.engine.Request(kEngineAnalysing);
}

void CMainFrame::LoadNextGame() {
    game::ChessGame& game = context_.game;
    database::GameDatabase& db = context_.database;
    const game::PlayMode mode = game.playMode;
    const bool analysing = context_.engine.State() == kEngineAnalysing;
    context_.engine.Stop();
    if (const auto next = db.NextGameToLoad(); next && next->game > 0) {
        if (next->wrapped) Beep();
        database::LoadGame(db, game, next->game);
        Refresh(true);
    }
    game.playMode = mode;
    if (analysing) context_.engine.Request(kEngineAnalysing);
}

void CMainFrame::GameDetails(bool saveMode) {
    game::ChessGame& game = context_.game;
    if (saveMode) context_.engine.Stop();
    dialogs::GameDetailsRequest request;
    request.header = game.header;
    request.saveMode = saveMode;
    request.database = &context_.database;
    request.engineWhite = game.engineWhite != 0;
    request.engineName = context_.catalog.Text(MessageKey::Velmora);
    request.playerName = context_.catalog.Text(MessageKey::Player);
    const dialogs::GameDetailsResult result = context_.dialogs.GameDetails(request);
    if (result.accepted) {
        game.header = result.header;
        game.tree.InvalidateText();
        if (saveMode) {
            database::GameDatabase& db = context_.database;
            if (!result.replace) {
                if (db.fileName.empty() || !database::SaveGame(db, game))
                    context_.dialogs.ShowMessage(context_.catalog.Text(MessageKey::CannotSaveGame));
            } else if (!database::ReplaceGame(db, db.currentGame, game)) {
                context_.dialogs.ShowMessage(context_.catalog.Text(MessageKey::CannotReplaceGame));
            }
        }
        Refresh(false);
    }
    if (saveMode) RestartAnalysisInAnalyse();
}

void CMainFrame::TacticsTraining() {
    // The training issue's command: puzzles from "Tactics.pgn".
    context_.dialogs.NotAvailable(context_.catalog.Text(MessageKey::FileTacticsTraining));
}

void CMainFrame::SetupPosition() {
    game::ChessGame& game = context_.game;
    const game::PlayMode mode = game.playMode;
    const bool analysing = context_.engine.State() == kEngineAnalysing;
    context_.engine.Stop();
    if (const auto position = context_.dialogs.SetupPosition(game.position)) {
        game.NewGame();
        game.SetupFromFen(chess::WriteFen(*position));
        Refresh(true);
    }
    game.playMode = mode;
    if (analysing) {
        game.playMode = game::Analyse;
        context_.engine.Request(kEngineAnalysing);
    }
}

void CMainFrame::SearchOnline() {
    context_.dialogs.NotAvailable(context_.catalog.Text(MessageKey::EditSearchOnline));
}

void CMainFrame::GotoStart() {
    game::ChessGame& game = context_.game;
    if (game.Current()->IsRoot()) return;
    context_.engine.Stop();
    // Back to where this line branched off: inside a variation that is its
    // branch point, on the main line the start of the game.
    for (;;) {
        const game::MoveNode* left = game.Current();
        game.StepBack(false);
        if (!left->IsMainContinuation() || game.Current()->IsRoot()) break;
    }
    Refresh(true);
    RestartAnalysisInAnalyse();
}

void CMainFrame::GotoEnd() {
    game::ChessGame& game = context_.game;
    if (!game.Current()->firstChild) return;
    context_.engine.Stop();
    while (game.StepForward(game.Current()->firstChild)) {
    }
    Refresh(true);
    RestartAnalysisInAnalyse();
}

void CMainFrame::ReplayGame() {
    if (replayRunning_) {
        StopReplay();
        return;
    }
    update();
    replayRunning_ = true;
    ReplayStep();
    if (replayRunning_) {
        replayTimer_.setInterval(std::max(1, context_.config.replaySpeedMs));
        replayTimer_.start();
    }
}

void CMainFrame::ReplayStep() {
    game::MoveNode* next = context_.game.Current()->firstChild;
    if (!next) {
        StopReplay();
        UpdateCommandStates();
        return;
    }
    context_.engine.Stop();
    BusyScope busy(*this);
    PlayMoveMessage(next->move, MOVE_REPLAY, next);
    UpdateCommandStates();
}

void CMainFrame::StopReplay() {
    replayTimer_.stop();
    replayRunning_ = false;
}

void CMainFrame::Options() {
    game::ChessGame& game = context_.game;
    app::AppConfig& config = context_.config;
    const dialogs::OptionsResult result = context_.dialogs.Options({config, game.playMode});
    if (!result.accepted) return;
    config.optionsStartPage = result.startPage;
    if (!result.changed || !result.settings) return;
    context_.engine.Stop();
    const app::AppConfig& chosen = *result.settings;
    if (chosen.oneTapInput && chosen.showLegalMoves)
        context_.dialogs.ShowMessage(
            context_.catalog.Text(MessageKey::NoOneTapInputAndShowLegalMoves));
    game.playMode = result.playMode;
    const std::int32_t oldHashMB = config.maxHashMB;
    config.moveSound = chosen.moveSound;
    config.markLastMove = chosen.markLastMove;
    config.permanentBrain = chosen.permanentBrain;
    config.coach = chosen.coach;
    config.oneTapInput = chosen.oneTapInput;
    config.showLegalMoves = chosen.showLegalMoves;
    config.learning = chosen.learning;
    config.preferOpen = chosen.preferOpen;
    config.saveEnergy = chosen.saveEnergy;
    config.pieceSet = chosen.pieceSet;
    config.boardTheme = chosen.boardTheme;
    config.animationSpeed = chosen.animationSpeed;
    config.replaySpeedMs = chosen.replaySpeedMs;
    config.newMoveMode = chosen.newMoveMode;
    config.openingBook = chosen.openingBook;
    config.maxHashMB = chosen.maxHashMB;
    game.newMoveMode = config.newMoveMode;
    mainView_->Board()->ReloadPieces();
    mainView_->Board()->ReloadBoard();
    if (config.maxHashMB != oldHashMB) context_.engine.SetMaximumHash(config.maxHashMB * 1024);
    context_.engine.SendParameters();
    Refresh(true);
    RestartAnalysisInAnalyse();
}

void CMainFrame::Hint() {
    // The training issue's command: the best move as a green arrow.
    context_.dialogs.NotAvailable(context_.catalog.Text(MessageKey::HelpHint));
}

void CMainFrame::ShowThreat() {
    if (context_.engine.State() == kEngineThinking) return;
    context_.dialogs.NotAvailable(context_.catalog.Text(MessageKey::HelpShowThreat));
}

void CMainFrame::Help() {
    // Only a bare file name from the catalogue is joined to the help folder,
    // so a message file cannot point the browser anywhere else.
    std::vector<std::filesystem::path> candidates;
    for (const std::u16string& name :
         {context_.catalog.Text(MessageKey::HelpFileLanguage),
          context_.catalog.Text(MessageKey::HelpFile), std::u16string(u"VelmoraEnglish.htp")}) {
        if (!app::IsBareFileName(name)) continue;
        const std::string file = app::EncodeUtf8(name);
        candidates.push_back(context_.assetsDirectory / "help" / file);
        candidates.push_back(context_.assetsDirectory / file);
    }
    for (const std::filesystem::path& page : candidates) {
        std::error_code error;
        if (std::filesystem::is_regular_file(page, error) &&
            context_.platform.OpenHelp(page, "Main_Contents"))
            return;
    }
    Beep();
}

void CMainFrame::About() {
    dialogs::AboutInfo info;
    info.productName = app::DecodeText(app::VersionText());
    while (!info.productName.empty() && info.productName.back() == u'\n')
        info.productName.pop_back();
    info.hashText = context_.catalog.Format(MessageKey::HashSize, context_.engine.HashKB());
    info.thanksLabel = context_.catalog.Text(MessageKey::ThanksTo);
    context_.dialogs.About(info);
}

void CMainFrame::Back() {
    game::ChessGame& game = context_.game;
    if (game.Current()->IsRoot()) return;
    context_.engine.Stop();
    if (UndoCounter > 0) {
        --UndoCounter;
        game.StepBack(true);
    } else {
        game.StepBack(false);
    }
    Refresh(true);
    mainView_->Board()->repaint();
    RestartAnalysisInAnalyse();
}

void CMainFrame::Forward() {
    game::ChessGame& game = context_.game;
    game::MoveNode& current = *game.Current();
    if (!current.firstChild) return;
    context_.engine.Stop();
    game::MoveNode* chosen = current.firstChild;
    if (chosen->nextSibling && !game.TacticsMode) {
        const int line = context_.dialogs.SelectLine(current, game.position);
        chosen =
            line >= 0 ? game::GameTree::ChildAt(current, static_cast<std::size_t>(line)) : nullptr;
    }
    if (chosen) {
        PlayMoveMessage(chosen->move, MOVE_REPLAY, chosen);
        mainView_->Board()->update();
    } else {
        RestartAnalysisInAnalyse();
    }
}

void CMainFrame::ComputerMove() {
    game::ChessGame& game = context_.game;
    FrameEngine& engine = context_.engine;
    game.TacticsMode = 0;
    switch (engine.State()) {
        case kEngineIdle:
            game.playMode = game::CompHuman;
            engine.Request(kEngineThinking);
            break;
        case kEngineThinking:
            Wait(50);
            engine.MoveNow();
            break;
        case kEngineAnalysing: {
            const chess::GuiMove best = engine.Snapshot().bestMove;
            if (IsValidMove(best))
                Post([this, best] { PlayMoveMessage(best, MOVE_USER, nullptr); });
            break;
        }
        case kEnginePondering:
            engine.Stop();
            engine.Request(kEngineThinking);
            break;
        default:
            Beep();
            break;
    }
}

void CMainFrame::ToggleAnalysis() {
    game::ChessGame& game = context_.game;
    FrameEngine& engine = context_.engine;
    if (engine.State() != kEngineAnalysing) {
        analysisFromHumanHuman_ = game.playMode == game::HumanHuman;
        Action(ID_TOOL_ANALYSIS)->setChecked(true);
        engine.Stop();
        game.playMode = game::Analyse;
        engine.Request(kEngineAnalysing);
    } else {
        Action(ID_TOOL_ANALYSIS)->setChecked(false);
        engine.Stop();
        game.playMode = analysisFromHumanHuman_ ? game::HumanHuman : game::CompHuman;
    }
    mainView_->Notation()->update();
}

void CMainFrame::SwitchLayout() {
    mainView_->ApplyLayout((context_.config.layoutMode + 1) % 2);
}

void CMainFrame::FlipBoard() {
    context_.config.flipBoard = context_.config.flipBoard ? 0 : 1;
    Refresh(true);
}

void CMainFrame::CopyPosition() {
    QApplication::clipboard()->setText(
        QString::fromStdString(chess::WriteFen(context_.game.position)));
}

void CMainFrame::CopyGame() {
    // The desktop's clipboard text has plain line ends.
    QString text = QString::fromUtf8(game::FormatGame(context_.game));
    text.remove(QLatin1Char('\r'));
    QApplication::clipboard()->setText(text.trimmed() + QLatin1Char('\n'));
}

void CMainFrame::Paste() {
    const std::string text = QApplication::clipboard()->text().trimmed().toStdString();
    game::ChessGame& game = context_.game;
    chess::GuiPosition probe;
    const bool isFen = chess::ReadFen(probe, text);
    bool isGame = false;
    if (!isFen && !text.empty()) {
        // A game: it reads whole, or at least its first moves do.
        game::ChessGame scratch;
        game::PgnLineReader in(text);
        const game::LoadResult read = game::LoadGame(scratch, in);
        isGame = read.found && (read.ok || scratch.tree.Root().firstChild != nullptr);
    }
    if (!isFen && !isGame) {
        Beep();
        return;
    }
    const game::PlayMode mode = game.playMode;
    const bool analysing = context_.engine.State() == kEngineAnalysing;
    context_.engine.Stop();
    if (isFen) {
        game.NewGame();
        game.SetupFromFen(text);
    } else {
        game::PgnLineReader in(text);
        game::LoadGame(game, in);
    }
    Refresh(true);
    game.playMode = mode;
    if (analysing) {
        game.playMode = game::Analyse;
        context_.engine.Request(kEngineAnalysing);
    }
}

// --- services of the game record ------------------------------------------------

void CMainFrame::StopEngine() {
    context_.engine.Stop();
}

void CMainFrame::NewGameStarting() {
    context_.engine.ClearResults();
}

void CMainFrame::RepaintMainWindow() {
    mainView_->RefreshViews(true);
}

void CMainFrame::RepaintNotation() {
    mainView_->RefreshViews(false);
}

void CMainFrame::ShowMessage(std::string_view key) {
    if (const auto found = app::FindMessageKey(key))
        context_.dialogs.ShowMessage(context_.catalog.Text(*found));
}

void CMainFrame::ShowLostOnTime(chess::Colour loser) {
    const std::u16string& side =
        context_.catalog.Text(loser == chess::White ? MessageKey::White : MessageKey::Black);
    context_.dialogs.ShowMessage(context_.catalog.Format(MessageKey::HasLostOnTime, side));
}

game::AddMoveAnswer CMainFrame::Ask(const game::MoveNode& current) {
    return context_.dialogs.AddMove(current);
}

// --- window ---------------------------------------------------------------------

bool CMainFrame::OpenDatabaseAndList(const std::string& path) {
    const std::string database = app::DatabaseFromArgument(path);
    if (database.empty() || !context_.database.OpenDatabase(database)) {
        context_.dialogs.ShowMessage(context_.catalog.Text(MessageKey::CannotOpenFiles));
        return false;
    }
    PostCommand(ID_FILE_LOAD_GAME);
    return true;
}

void CMainFrame::ShowAndLayout() {
    show();
    mainView_->ApplyLayout(context_.config.layoutMode);
    mainView_->setFocus();
    raise();
    activateWindow();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (closed_) {
        event->accept();
        return;
    }
    if (busy_ > 0) {
        // Asked to close while a handler waits or shows a dialog: close once
        // it has returned, so nothing is saved half-changed.
        event->ignore();
        QTimer::singleShot(50, this, [this] { close(); });
        return;
    }
    BusyScope busy(*this);
    StopReplay();
    updateTimer_.stop();
    if (context_.closeSequence) context_.closeSequence();
    closed_ = true;
    pending_.clear();
    event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    for (const QUrl& url : event->mimeData()->urls()) {
        const QString file = url.toLocalFile();
        if (file.endsWith(QStringLiteral(".pgn")) || file.endsWith(QStringLiteral(".pgi"))) {
            event->acceptProposedAction();
            return;
        }
    }
}

void CMainFrame::dropEvent(QDropEvent* event) {
    for (const QUrl& url : event->mimeData()->urls()) {
        const std::string file = url.toLocalFile().toStdString();
        if (!app::DatabaseFromArgument(file).empty()) {
            event->acceptProposedAction();
            OpenDatabaseAndList(file);
            return;
        }
    }
}

}  // namespace velmora::views
