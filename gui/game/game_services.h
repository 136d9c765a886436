// What the game record asks of the rest of the program: the Add Move
// question, the clock, the engine, repainting and message boxes. The program
// implements these with its windows and controllers; tests use doubles.
// A ChessGame without a service simply skips that notification.
#pragma once

#include <string_view>

#include "chess/chess_types.h"
#include "game/move_node.h"

namespace velmora::game {

// newMoveMode: what a move that leaves the stored line does.
enum NewMoveMode : int {
    AddMoveAsk = 0,
    AddMoveOverwrite = 1,
    AddMoveAddLine = 2,
    AddMoveAddMainLine = 3,
};

// Buttons of the Add Move dialog.
enum AddMoveButton : int {
    AddMoveCancel = 0,
    AddMoveNewLine = 1,
    AddMoveNewMainLine = 2,
    AddMoveOverwriteLine = 3,
};

struct AddMoveAnswer {
    AddMoveButton button = AddMoveCancel;
    int selectedLine = -1;  // index among the current node's children; -1 = none selected
};

class AddMoveDialog {
  public:
    virtual ~AddMoveDialog() = default;
    // Shows the LineSummary of every child of `current` and waits for a button.
    virtual AddMoveAnswer Ask(const MoveNode& current) = 0;
};

class GameClockNotifications {
  public:
    virtual ~GameClockNotifications() = default;
    virtual void MovePlayed() = 0;
    virtual void SideToMoveChanged() = 0;
    virtual void GameReset() = 0;
};

class GameEngineNotifications {
  public:
    virtual ~GameEngineNotifications() = default;
    virtual void StopEngine() = 0;
    virtual void NewGameStarting() = 0;
};

class GameViewNotifications {
  public:
    virtual ~GameViewNotifications() = default;
    virtual void RepaintMainWindow() = 0;
    virtual void RepaintNotation() = 0;
};

class GameMessages {
  public:
    virtual ~GameMessages() = default;
    // A catalogue message by key ("ErrorInPGN") in a message box.
    virtual void ShowMessage(std::string_view key) = 0;
    // "HasLostOnTime" formatted with the text of White or Black.
    virtual void ShowLostOnTime(chess::Colour loser) = 0;
};

struct GameServices {
    AddMoveDialog* addMoveDialog = nullptr;
    GameClockNotifications* clock = nullptr;
    GameEngineNotifications* engine = nullptr;
    GameViewNotifications* view = nullptr;
    GameMessages* messages = nullptr;
};

}  // namespace velmora::game
