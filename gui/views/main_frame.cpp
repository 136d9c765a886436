/*
 * Runs the main window: it builds menus and tool bar, and passes commands, user moves and engine
 * moves to their handlers one at a time. The counter busy_ marks a running handler; commands
 * arriving meanwhile are queued in pending_ and drained from the event loop, while moves entered
 * on the board are refused with a beep. Engine moves start on a worker thread, cross under a mutex
 * and join the same queue. The frame also registers itself as the game's services, so the game
 * record can stop the engine, repaint and ask questions. Closing waits for the running handler and
 * then ends the queue for good.
 */
#include "views/main_frame.h"

#include <QAction>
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

#include "app/command_line.h"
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
    // There is no default case: English leaves the switch and shares the final return with a value
    // outside the list.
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
    // "Datei" becomes "&Datei", while "? " stays as it is because a question mark is no letter.
    if (!text.isEmpty() && text.front().isLetter()) text.prepend(QLatin1Char('&'));
    return text;
}

// A menu item text from the catalogue: '&' would read as a mnemonic.
QString MenuText(const std::u16string& text) {
    return QString::fromStdU16String(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

struct ToolButton {
    int id;
    const char* icon;  // under the assets' icons/
    app::DesktopText tip;
    const char* key;           // the view's key for it, shown in the tool tip
    const char16_t* fallback;  // the button's text while its icon is missing
};

// Each entry either reuses the action a menu already made for its id or gets a new one in
// BuildToolBar. The table's order is the order of the buttons.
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

// Checks only the form of a move: not null, both squares on the board and different from each
// other. Whether the move is legal in the position is not tested here.
bool CMainFrame::IsValidMove(const chess::GuiMove& move) {
    return !move.IsNull() && chess::OnBoard(move.from) && chess::OnBoard(move.to) &&
           move.from != move.to;
}

CMainFrame::BusyScope::~BusyScope() {
    // Scopes nest, for instance when a handler waits through GuardedPlatform, and only the
    // outermost brings the count back to 0. Messages queued in the meantime are not run from this
    // destructor but from the event loop, after the handler has returned.
    if (--frame_.busy_ == 0 && !frame_.pending_.empty()) frame_.ScheduleDrain();
}

void CMainFrame::GuardedPlatform::Wait(int ms) {
    // The wait lets the event loop turn, so timers and queued calls can arrive during it. Holding
    // the scope makes them see a busy frame even if the caller is not itself inside a handler.
    BusyScope busy(frame_);
    platform_.Wait(ms);
}

CMainFrame::CMainFrame(FrameContext& context)
    : context_(context),
      platform_(*this, context.platform),
      viewContext_{context.config, context.catalog,         context.game, context.database,
                   context.engine, context.dialogs,         platform_,    context.boardArt,
                   context.clock,  context.assetsDirectory, nullptr,     context.dataDirectory} {
    setWindowTitle(QStringLiteral("Velmora 2"));
    setObjectName(QStringLiteral("mainFrame"));
    setAcceptDrops(true);

    // The game record reaches the frame through these four pointers. The destructor takes them
    // back, so the game must outlive the frame.
    game::GameServices& services = context_.game.services;
    services.addMoveDialog = this;
    services.engine = this;
    services.view = this;
    services.messages = this;

    // The views get viewContext_ instead of the caller's context: its platform is the guarded one,
    // so their waits also count as busy, and its close sequence is null, because the frame alone
    // runs that.
    mainView_ = new CMainView(this, viewContext_, *this, *this);
    setCentralWidget(mainView_);
    setFocusProxy(mainView_);
    // The menus come first because BuildToolBar looks up their actions by id. UpdateCommandStates
    // needs both finished, since it uses the actions it looks up without testing for null.
    BuildMenus();
    BuildToolBar();

    replayTimer_.setObjectName(QStringLiteral("replayTimer"));
    connect(&replayTimer_, &QTimer::timeout, this, [this] {
        // A tick during a running handler is skipped; the next one comes.
        if (busy_ == 0) ReplayStep();
    });
    connect(&updateTimer_, &QTimer::timeout, this, &CMainFrame::UpdateCommandStates);
    // The states are polled five times a second because they also depend on the engine, which can
    // change state without any command from the user.
    updateTimer_.start(200);
    UpdateCommandStates();
}

CMainFrame::~CMainFrame() {
    game::GameServices& services = context_.game.services;
    // Each pointer is cleared only if it still names this frame, so services that someone else has
    // installed since then stay in place.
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
    // The id becomes part of the object name, so an id of 100 gives "command100" and the action
    // can be found by name.
    action->setObjectName(QStringLiteral("command%1").arg(id));
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    if (menu) menu->addAction(action);
    // One action per id: a second call with the same id would replace the entry, and
    // UpdateCommandStates would then no longer reach the first action.
    actions_[id] = action;
    return action;
}

void CMainFrame::BuildMenus() {
    const TopLabels labels = MenuLabels(context_.catalog.SelectedMenuBar());
    QMenu* file = menuBar()->addMenu(WithMnemonic(labels.file));
    QMenu* edit = menuBar()->addMenu(WithMnemonic(labels.edit));
    QMenu* help = menuBar()->addMenu(WithMnemonic(labels.help));
    menus_ = {file, edit, help};
    // Refreshing on opening means that a menu does not show states up to 200 ms old.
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
    // Qt flips the check mark itself on a click. UpdateCommandStates then sets it from
    // replayRunning_, so the mark follows the replay and not the click.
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
        // The count is tested first because operator[] alone would insert a null action for an
        // unknown id.
        QAction* action = actions_.count(button.id) ? actions_[button.id] : nullptr;
        if (!action) action = AddAction(nullptr, button.id, QString::fromUtf16(button.fallback));
        QString tip =
            button.id == ID_HELP_HINT ? CatalogText(MessageKey::HelpHint) : DesktopText(button.tip);
        // Catalogue texts arrive here with their ampersands doubled for menus, and a tool tip
        // shows them literally, so all of them are removed.
        tip.remove(QLatin1Char('&'));
        if (button.key)
            tip += QStringLiteral(" (%1)").arg(
                QKeySequence(QString::fromLatin1(button.key)).toString(QKeySequence::NativeText));
        action->setToolTip(tip);
        // These three buttons show a state that lasts. As with the replay item,
        // UpdateCommandStates corrects the mark that a click sets.
        if (button.id == ID_TOOL_ANALYSIS || button.id == ID_TOOL_LAYOUT ||
            button.id == ID_TOOL_FLIP_BOARD)
            action->setCheckable(true);
        toolBar_->addAction(action);
        QWidget* widget = toolBar_->widgetForAction(action);
        widget->setAccessibleName(tip);
        widget->setObjectName(QStringLiteral("tool%1").arg(button.id));
        auto* toolButton = qobject_cast<QToolButton*>(widget);
        const QString iconFile = QString::fromStdString((icons / button.icon).string());
        // The icon belongs to the action, so the button keeps it whenever
        // the action changes (checked, enabled, a new text).
        if (QFileInfo::exists(iconFile)) {
            action->setIcon(QIcon(iconFile));
            toolButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
        } else {
            // Without its icon the button shows a symbol of its own.
            action->setIconText(QString::fromUtf16(button.fallback));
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
    // Commands are enabled from the current node's place in the game tree: the root has nothing
    // before it, and a node without a first child has nothing after it.
    const game::MoveNode* current = game.Current();
    const bool atRoot = current->IsRoot();
    const bool hasNext = current->firstChild != nullptr;
    const bool inVariation = game::ChessGame::InVariation(current);
    const int state = context_.engine.State();

    // Loading the next game needs an open database and a current game to count from; game number 0
    // means that there is none.
    Action(ID_FILE_LOAD_NEXT_GAME)
        ->setEnabled(!context_.database.fileName.empty() && context_.database.currentGame != 0);
    QAction* start = Action(ID_EDIT_GOTO_START);
    // Inside a variation the same two commands are labelled for the line instead of the whole
    // game.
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
    Action(ID_TOOL_FLIP_BOARD)->setChecked(context_.config.flipBoard);
}

// --- posted messages ---------------------------------------------------------

void CMainFrame::Post(std::function<void()> message) {
    pending_.push_back(std::move(message));
    ScheduleDrain();
}

void CMainFrame::ScheduleDrain() {
    // Several posts before the event loop turns share one queued call, since Drain empties the
    // whole queue anyway.
    if (drainScheduled_) return;
    drainScheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Reset before draining, so that a message posted by a running handler can schedule
            // the next drain.
            drainScheduled_ = false;
            Drain();
        },
        Qt::QueuedConnection);
}

void CMainFrame::Drain() {
    // A message that opens a dialog may run a nested event loop, and a Drain called from there
    // finds busy_ above 0 and leaves at once. The condition is tested again before each message,
    // so closing the frame also stops the rest.
    while (busy_ == 0 && !pending_.empty() && !closed_) {
        // The message is taken out of the queue before it runs, because it may itself post others
        // and change the queue.
        std::function<void()> message = std::move(pending_.front());
        pending_.pop_front();
        // The scope ends with each turn of the loop, which brings busy_ back to 0 for the next
        // test.
        BusyScope busy(*this);
        message();
        UpdateCommandStates();
    }
}

void CMainFrame::PostCommand(int id) {
    Post([this, id] { DispatchCommand(id); });
}

void CMainFrame::PostEngineMove(const chess::GuiMove& move, std::uint32_t requestNumber) {
    // From the engine's worker: the move crosses under a mutex, and a queued
    // call tells the GUI thread to take it.
    {
        std::lock_guard lock(engineMovesMutex_);
        engineMoves_.push_back({move, requestNumber});
    }
    // The method is found by its name at run time, so TakeEngineMoves has to stay a slot or
    // invokable method with exactly this name.
    QMetaObject::invokeMethod(this, "TakeEngineMoves", Qt::QueuedConnection);
}

void CMainFrame::TakeEngineMoves() {
    std::vector<PostedEngineMove> moves;
    {
        std::lock_guard lock(engineMovesMutex_);
        // Swapping takes all waiting moves in one step and keeps the lock short. If two moves were
        // posted before the first call runs, that call takes both and the second finds an empty
        // list.
        moves.swap(engineMoves_);
    }
    for (const PostedEngineMove& posted : moves)
        Post([this, posted] { OnEngineMove(posted.move, posted.requestNumber); });
}

void CMainFrame::OnCommand(int id) {
    // A command is postponed, not lost: it runs through Drain once the current handler has
    // finished. After closing it stays in the queue, because Drain no longer runs anything.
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
    if (busy_ > 0) {
        // As for the user's moves: a handler (a hint's search, a question)
        // is still working on the position.
        Beep();
        return;
    }
    BusyScope busy(*this);
    // The node goes along with its move, whereas user and engine moves pass null in its place.
    PlayMoveMessage(node.move, MOVE_REPLAY, &node);
    UpdateCommandStates();
}

void CMainFrame::OnEngineMove(const chess::GuiMove& move, std::uint32_t requestNumber) {
    // The request number is checked here, when the move's turn comes, and not when it was posted:
    // a command handled in between may have stopped or replaced the search, and the old move must
    // not reach the new position.
    if (!context_.engine.AcceptEngineMove(requestNumber)) return;
    PlayMoveMessage(move, MOVE_ENGINE, nullptr);
}

void CMainFrame::DispatchCommand(int id) {
    // Every command except the replay command itself ends a running replay before it acts, so no
    // later tick moves the game on underneath it.
    if (id != ID_EDIT_REPLAY_GAME && replayRunning_) StopReplay();
    // The main view has the first claim on a command; the switch sees only those it declines.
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
    // A key that the catalogue does not know shows nothing.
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
    // An empty result means that the argument names no usable database. It leads to the same
    // message as a file that fails to open.
    const std::string database = app::DatabaseFromArgument(path);
    if (database.empty() || !context_.database.OpenDatabase(database)) {
        context_.dialogs.ShowMessage(context_.catalog.Text(MessageKey::CannotOpenFiles));
        return false;
    }
    // The load command is queued, so its dialog opens after the caller, such as a drop, has
    // returned. True therefore means that the database is open, not that a game has been loaded.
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
    // Once the close sequence has run, any further close request is accepted without running it
    // again.
    if (closed_) {
        event->accept();
        return;
    }
    if (busy_ > 0) {
        // Asked to close while a handler waits or shows a dialog: close once
        // it has returned, so nothing is saved half-changed.
        event->ignore();
        // If the handler is still busy after 50 ms, the new request lands here again, so the
        // attempt repeats until the handler has returned.
        QTimer::singleShot(50, this, [this] { close(); });
        return;
    }
    // The close sequence runs as a busy handler: commands that arrive during it are queued, and a
    // second close request is put off.
    BusyScope busy(*this);
    StopReplay();
    updateTimer_.stop();
    if (context_.closeSequence) context_.closeSequence();
    closed_ = true;
    // The queue is emptied before the scope ends, so its destructor finds nothing to schedule and
    // the commands that came in during closing are dropped.
    pending_.clear();
    event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    for (const QUrl& url : event->mimeData()->urls()) {
        // A link that is not a local file gives an empty string here and so fails both tests.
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
        // The first file that yields a database is opened and the others are ignored. The drop is
        // accepted before opening, so it counts as taken even if the file then cannot be opened.
        if (!app::DatabaseFromArgument(file).empty()) {
            event->acceptProposedAction();
            OpenDatabaseAndList(file);
            return;
        }
    }
}

}  // namespace velmora::views
