// The main frame's commands: the menus', the tool bar's and the keys'.
#include <QApplication>
#include <QClipboard>

#include "app/command_line.h"
#include "app/file_names.h"
#include "chess/fen_text.h"
#include "chess/text_encoding.h"
#include "database/game_io.h"
#include "game/pgn_reader.h"
#include "game/pgn_writer.h"
#include "views/command_ids.h"
#include "views/main_frame.h"

namespace velmora::views {

using app::MessageKey;

// Carries out the window's commands on the shared game record, engine, configuration and database.
// A command that moves within the game or replaces it stops the engine before it touches the
// record, then refreshes the views, and only then asks for analysis again, so that the search
// starts from the new position. Forward, the replay and the move taken from analysis go through
// PlayMoveMessage instead, which does the refresh and picks the engine's next task itself.
// Commands that load or paste a game save the play mode beforehand and put it back, because
// resetting the game changes it.
void CMainFrame::Refresh(bool board) {
    mainView_->RefreshViews(board);
}

// Tests the play mode, not the engine's state, so it still works after the caller has stopped the
// engine. In the other modes the engine stays stopped.
void CMainFrame::RestartAnalysisInAnalyse() {
    if (context_.game.playMode == game::Analyse) context_.engine.Request(kEngineAnalysing);
}

// Goes through the guarded platform, so the wait counts as a running handler and posted messages
// stay queued until the command returns. Beep needs no such guard and uses the plain platform.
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

// Asks for a database only when none is open; cancelling that or failing to open it returns before
// the engine is touched. After that, every path restores the play mode and any running analysis,
// even when the game list is cancelled.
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
    // Must be read before Stop, which ends the state being tested.
    const bool analysing = context_.engine.State() == kEngineAnalysing;
    context_.engine.Stop();
    const dialogs::SelectGameResult result = context_.dialogs.SelectGame(
        {db, context_.config.gameListFlags, context_.config.gameListColumnWidths});
    // Column widths are kept even when the dialog is cancelled; the list flags only when a game
    // was chosen.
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
    // Having no next game is not an error: the current game stays, and mode and analysis are
    // restored below. The beep tells the user that the search wrapped round.
    if (const auto next = db.NextGameToLoad(); next && next->game > 0) {
        if (next->wrapped) Beep();
        database::LoadGame(db, game, next->game);
        Refresh(true);
    }
    game.playMode = mode;
    if (analysing) context_.engine.Request(kEngineAnalysing);
}

// Serves both for editing the details and for saving the game. Only saving stops the engine, so
// only saving restarts the analysis at the end, also after a cancel.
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
        // The header was replaced from outside the tree, so text the tree has already prepared
        // must be made anew.
        game.tree.InvalidateText();
        if (saveMode) {
            database::GameDatabase& db = context_.database;
            if (!result.replace) {
                // The name is tested first, so SaveGame is not called without an open database;
                // both cases show the same message.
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

void CMainFrame::SetupPosition() {
    game::ChessGame& game = context_.game;
    const game::PlayMode mode = game.playMode;
    const bool analysing = context_.engine.State() == kEngineAnalysing;
    context_.engine.Stop();
    if (const auto position = context_.dialogs.SetupPosition(game.position)) {
        // The reset comes first so that the old moves are gone before the new start position is
        // set. It also changes the play mode, which is why the mode was saved above.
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
        // Keeps the node being left, since StepBack changes Current. Three moves deep in a
        // variation, the first two steps leave main continuations and go on; the third leaves the
        // variation's first move and ends the loop at the branch point.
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
    // Follows the first child at each node, so side variations are passed by. At the last move the
    // child is null and StepForward's false result ends the loop.
    while (game.StepForward(game.Current()->firstChild)) {
    }
    Refresh(true);
    RestartAnalysisInAnalyse();
}

// Toggles the replay. The first move is played at once, without waiting for the timer.
void CMainFrame::ReplayGame() {
    if (replayRunning_) {
        StopReplay();
        return;
    }
    update();
    replayRunning_ = true;
    ReplayStep();
    // The first step clears the flag when there is no move left, and then the timer must not
    // start. The interval is at least 1 ms, so a configured speed of 0 becomes 1.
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
    // Holds back posted messages until this step is finished, because the move path may wait or
    // open a dialog.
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
    const dialogs::OptionsRequest request{config, context_.engine.Level(), game.playMode,
                                          context_.engine.AffordableHashKB(),
                                          context_.platform.OnlineHost()};
    const dialogs::OptionsResult result = context_.dialogs.Options(request);
    if (!result.accepted) return;
    // The start page is remembered on every accepted dialog, even when no setting changed.
    config.optionsStartPage = result.startPage;
    // The address lives in the desktop settings, apart from the pages below.
    if (result.onlineHost) context_.platform.SetOnlineHost(*result.onlineHost);
    if (!result.changed || !result.settings) return;
    context_.engine.Stop();
    const app::AppConfig& chosen = *result.settings;
    if (chosen.oneTapInput && chosen.showLegalMoves)
        context_.dialogs.ShowMessage(
            context_.catalog.Text(MessageKey::NoOneTapInputAndShowLegalMoves));
    game.playMode = result.playMode;
    const std::int32_t oldHashMB = config.maxHashMB;
    // Copied field by field, so values that belong to the window, such as layoutMode, flipBoard
    // and the game list's widths, keep their current state. A new option needs its own line here.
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
    // The setting is in MB and the engine takes KB, so 64 becomes 65536. The old value had to be
    // saved before the copy above overwrote it, so that an unchanged size does not reach the
    // engine.
    if (config.maxHashMB != oldHashMB) context_.engine.SetMaximumHash(config.maxHashMB * 1024);
    if (result.level) context_.engine.SetLevel(*result.level);
    context_.engine.SendParameters();
    Refresh(true);
    RestartAnalysisInAnalyse();
}

void CMainFrame::Help() {
    // Only a bare file name from the catalogue is joined to the help folder,
    // so a message file cannot point the browser anywhere else.
    std::vector<std::filesystem::path> candidates;
    // The order is the preference: the language's own page, the general one, then the fixed
    // English name. A name such as "Guide.htp" gives help/Guide.html, help/Guide.htp and
    // Guide.htp, in that order.
    for (const std::u16string& name :
         {context_.catalog.Text(MessageKey::HelpFileLanguage),
          context_.catalog.Text(MessageKey::HelpFile), std::u16string(u"VelmoraEnglish.html")}) {
        if (!app::IsBareFileName(name)) continue;
        std::filesystem::path file = chess::EncodeUtf8(name);
        // A message file of the handheld names its ".htp" pages; here they
        // ship as ".html", which every browser shows.
        if (file.extension() == ".htp") {
            const std::filesystem::path html =
                std::filesystem::path(file).replace_extension(".html");
            candidates.push_back(context_.assetsDirectory / "help" / html);
        }
        candidates.push_back(context_.assetsDirectory / "help" / file);
        candidates.push_back(context_.assetsDirectory / file);
    }
    for (const std::filesystem::path& page : candidates) {
        std::error_code error;
        // The error_code form returns false for an unreadable path instead of throwing. A page
        // that fails to open also lets the next candidate have its turn.
        if (std::filesystem::is_regular_file(page, error) &&
            context_.platform.OpenHelp(page, "Main_Contents"))
            return;
    }
    Beep();
}

void CMainFrame::About() {
    dialogs::AboutInfo info;
    info.productName = chess::DecodeText(app::VersionText());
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
    // The coach sets the counter to 2 and posts two Back commands. The first takes it to 1 and the
    // second to 0, and both delete the move they take back; later ones only step back and keep the
    // move.
    if (UndoCounter > 0) {
        --UndoCounter;
        game.StepBack(true);
    } else {
        game.StepBack(false);
    }
    Refresh(true);
    // Paints at once, where update would wait for the event loop.
    mainView_->Board()->repaint();
    RestartAnalysisInAnalyse();
}

void CMainFrame::Forward() {
    game::ChessGame& game = context_.game;
    game::MoveNode& current = *game.Current();
    if (!current.firstChild) return;
    context_.engine.Stop();
    game::MoveNode* chosen = current.firstChild;
    // The line is asked for only where there is a choice. Training skips the question and takes
    // the first child.
    if (chosen->nextSibling && !game.TacticsMode) {
        const int line = context_.dialogs.SelectLine(current, game.position);
        chosen =
            line >= 0 ? game::GameTree::ChildAt(current, static_cast<std::size_t>(line)) : nullptr;
    }
    // A chosen move restarts the analysis in PlayMoveMessage's last step. After a cancel nothing
    // else would, and the engine has been stopped above.
    if (chosen) {
        PlayMoveMessage(chosen->move, MOVE_REPLAY, chosen);
        mainView_->Board()->update();
    } else {
        RestartAnalysisInAnalyse();
    }
}

// What the command means depends on the engine: idle, it starts thinking; thinking, it must move
// now; analysing, its best move is played; pondering, it drops that search and thinks about the
// current position.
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
            // Posted, so the move runs as a message of its own after this command, with its own
            // copy of the move. As MOVE_USER it skips the arrow, score and coach steps, and in
            // Analyse mode the analysis then continues from the new position.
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
        // Remembered for switching off again: HumanHuman is restored, and any other earlier mode
        // ends in CompHuman.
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
    // Switches between the two layouts: 0 gives 1, and 1 gives 0.
    mainView_->ApplyLayout((context_.config.layoutMode + 1) % 2);
}

void CMainFrame::FlipBoard() {
    context_.config.flipBoard = !context_.config.flipBoard;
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
    // Whatever blank space FormatGame leaves at the ends, the text closes with exactly one line
    // end.
    QApplication::clipboard()->setText(text.trimmed() + QLatin1Char('\n'));
}

// Tries the text as a FEN first, then as a game, in a probe and a scratch game. Text that is
// neither only beeps, and the current game and engine stay untouched.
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
        // Needs a fresh reader, since the first one was used up by the trial read.
        game::PgnLineReader in(text);
        game::LoadGame(game, in);
    }
    Refresh(true);
    game.playMode = mode;
    if (analysing) {
        // Sets the mode to match the running analysis, whatever mode was saved, so that later
        // moves restart it too.
        game.playMode = game::Analyse;
        context_.engine.Request(kEngineAnalysing);
    }
}

}  // namespace velmora::views
