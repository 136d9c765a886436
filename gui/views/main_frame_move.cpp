// The main frame's move message: every move into the game, in its steps.
#include <cstdlib>

#include "app/message_keys.h"
#include "game/chess_game.h"
#include "views/command_ids.h"
#include "views/main_frame.h"

namespace velmora::views {

using app::MessageKey;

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

}  // namespace velmora::views
