// What the notation view asks of the main view it lives in: to take the
// whole main area (the enlarge button), to go back to its place in the
// layout, and to redraw the board after a jump to another move.
#pragma once

#include <QSize>

namespace velmora::views {

class NotationViewHost {
  public:
    virtual ~NotationViewHost() = default;
    // The size of the main area the views share.
    virtual QSize MainAreaSize() const = 0;
    virtual void EnlargeNotation() = 0;
    virtual void RestoreNotation() = 0;
    virtual void RedrawBoard() = 0;
};

}  // namespace velmora::views
