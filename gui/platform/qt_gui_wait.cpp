/*
 * Hands the waits to the painted event loop, so queued calls may run inside them.
 */
#include "platform/qt_gui_wait.h"

#include "platform/painted_wait.h"

namespace velmora::platform {

bool QtGuiWait::WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    return PaintedWait::Until(done, timeoutMs);
}

}  // namespace velmora::platform
