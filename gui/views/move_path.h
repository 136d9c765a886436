// The one path every move takes into the game. The main frame handles it;
// the board view sends the user's moves, the notation view and Forward send
// moves replayed from the game tree, and the engine's moves arrive posted
// through the engine controller (which tags them with its request number).
#pragma once

#include "chess/gui_move.h"

namespace velmora::game {
struct MoveNode;
}

namespace velmora::views {

enum MoveSource : int {
    MOVE_ENGINE = 1,
    MOVE_USER = 2,
    MOVE_REPLAY = 3,
};

class MovePath {
  public:
    virtual ~MovePath() = default;
    // Both are handled completely before the call returns, on the GUI thread.
    virtual void SendUserMove(const chess::GuiMove& move) = 0;
    virtual void SendReplay(game::MoveNode& node) = 0;
};

}  // namespace velmora::views
