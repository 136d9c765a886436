// The main frame's helpers for a learning player: tactics training from the
// puzzle database, Hint and Show Threat. The checks of the trainee's moves
// are steps of the move path (main_frame_move.cpp).
#include "app/data_files.h"
#include "database/game_io.h"
#include "views/main_frame.h"

namespace velmora::views {
namespace {

using app::MessageKey;

// The move is one the side to move of `position` may play.
bool LegalIn(chess::GuiPosition position, const chess::GuiMove& move) {
    chess::GuiMove checked;
    return position.TryMove(move.from, move.to, move.promotion, checked) &&
           position.LeavesKingSafe(checked);
}

}  // namespace

void CMainFrame::TacticsTraining() {
    game::ChessGame& game = context_.game;
    context_.engine.Stop();
    mainView_->ApplyLayout(0);
    update();
    // The shipped puzzles are copied on first use, so that the training
    // queue can be written beside them.
    const std::filesystem::path file =
        app::InstallTactics(context_.assetsDirectory, context_.dataDirectory);
    database::GameDatabase tactics;
    if (file.empty() || !tactics.OpenDatabase(file.string()) || !tactics.OpenStreams()) {
        context_.dialogs.ShowMessage(context_.catalog.Text(MessageKey::CannotOpenFiles));
        return;
    }
    const std::int32_t number = tactics.NextTrainingGame();
    if (number > 0 && database::LoadGame(tactics, game, number).found) {
        game.playMode = game::HumanHuman;
        game.TacticsMode = 1;
        if (game.services.clock) game.services.clock->SideToMoveChanged();
        // The side to move plays from the bottom of the board.
        const bool whiteToMove = game.position.whiteToMove != 0;
        if (whiteToMove == (context_.config.flipBoard != 0)) {
            FlipBoard();
        } else {
            Refresh(true);
        }
    }
    tactics.CloseStreams();
}

void CMainFrame::Hint() {
    game::ChessGame& game = context_.game;
    FrameEngine& engine = context_.engine;
    mainView_->ApplyLayout(-1);
    update();
    chess::GuiMove hint;
    const game::MoveNode* stored = game.Current()->firstChild;
    if (game.TacticsMode && stored) {
        Wait(250);
        hint = stored->move;  // the solution
    } else {
        switch (engine.State()) {
            case kEngineIdle: {
                app::AppConfig& config = context_.config;
                const game::PlayMode mode = game.playMode;
                const std::int32_t lines = config.analysisLines;
                config.analysisLines = 1;
                game.playMode = game::Analyse;
                if (engine.Request(kEngineAnalysing)) {
                    Wait(kSuggestionSearchMs);
                    engine.Stop();
                    hint = engine.Snapshot().bestMove;
                }
                engine.ClearResults();
                mainView_->EngineInfo()->update();
                game.playMode = mode;
                config.analysisLines = lines;
                break;
            }
            case kEngineThinking:
            case kEngineAnalysing:
                hint = engine.Snapshot().bestMove;  // the first move of its best line so far
                break;
            case kEnginePondering:
                hint = engine.Snapshot().expectedMove;  // the move it expects from the user
                break;
            default:
                break;
        }
    }
    if (IsValidMove(hint) && LegalIn(game.position, hint)) {
        ShowSuggestedMove(hint, kHintArrow);
    } else {
        Beep();
    }
}

void CMainFrame::ShowThreat() {
    game::ChessGame& game = context_.game;
    FrameEngine& engine = context_.engine;
    if (engine.State() == kEngineThinking) return;
    // What the opponent would play if it were his move. When the side to
    // move gives check, that position cannot arise: nothing is searched.
    chess::GuiPosition exchanged = game.position;
    exchanged.whiteToMove ^= 1;
    exchanged.state &= ~chess::EnPassantMask;
    if (!exchanged.LastMoveLegal()) {
        Beep();
        return;
    }
    mainView_->ApplyLayout(-1);
    update();
    const game::PlayMode mode = game.playMode;
    const bool analysing = engine.State() == kEngineAnalysing;
    engine.Stop();
    game.playMode = game::Analyse;
    chess::GuiMove threat;
    if (engine.Request(kEngineAnalysing, true)) {
        Wait(kSuggestionSearchMs);
        engine.Stop();
        threat = engine.Snapshot().bestMove;
    }
    engine.ClearResults();
    mainView_->EngineInfo()->update();
    BoardViewType* board = mainView_->Board();
    if (IsValidMove(threat) && LegalIn(exchanged, threat)) {
        ShowSuggestedMove(threat, kThreatArrow);
    } else {
        board->ClearMarks();
    }
    board->MarkThreats();
    game.playMode = mode;
    if (analysing) {
        game.playMode = game::Analyse;
        engine.Request(kEngineAnalysing);
    }
}

void CMainFrame::ShowSuggestedMove(const chess::GuiMove& move, QColor colour) {
    // Shown on the board only: the game does not change.
    BoardViewType* board = mainView_->Board();
    board->ShowMove(move, true);
    Wait(500);
    board->Redraw();
    board->DrawArrow(move.from, move.to, colour);
}

}  // namespace velmora::views
