// The engine controller's short waits (a stop, a request's hand-over) in the
// windowed program: painted, without user input.
#pragma once

#include "platform/posix/gui_wait.h"

namespace velmora::platform {

class QtGuiWait final : public GuiWait {
  public:
    bool WaitUntil(const std::function<bool()>& done, int timeoutMs) override;
};

}  // namespace velmora::platform
