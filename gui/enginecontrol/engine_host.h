// What the engine controller asks of the program around it. The main frame
// implements it; tests use a recording double.
#pragma once

#include <cstdint>
#include <string_view>

#include "chess/gui_move.h"

namespace velmora::enginecontrol {

class EngineControllerHost {
  public:
    virtual ~EngineControllerHost() = default;

    // Worker thread: the engine's move for request `requestNumber`, once a
    // thinking search has ended. Queue a call onto the GUI thread and return
    // at once; never touch a window here. On the GUI thread, play the move
    // only when EngineController::AcceptEngineMove(requestNumber) says so:
    // a post for a request that was stopped or replaced meanwhile is stale.
    virtual void PostEngineMove(const chess::GuiMove& move, std::uint32_t requestNumber) = 0;

    // GUI thread, once the engine has started: play "intro.wav" from the
    // assets without waiting for it.
    virtual void EngineStarted() = 0;

    // GUI thread: a catalogue message in a message box owned by the main
    // frame ("EngineNotStopping", or the result text "ResMate" ... of a
    // finished game that was asked for a move).
    virtual void ShowMessage(std::string_view key) = 0;

    // GUI thread: a refused request (the exchanged position of a threat
    // request is not legal).
    virtual void Beep() = 0;
};

}  // namespace velmora::enginecontrol
