// What the interactive board asks of the window that holds it, so the board
// needs no main frame: the frame implements this, tests give a double.
#pragma once

namespace velmora::views {

class BoardViewHost {
  public:
    virtual ~BoardViewHost() = default;
    // True while the engine is thinking about its own move: the user may
    // not enter one then.
    virtual bool EngineThinking() const = 0;
    // Answer to refused input (the system beep).
    virtual void Beep() = 0;
};

}  // namespace velmora::views
