// Lowering the calling thread's scheduling priority, so that a busy worker
// (the engine's search) never slows the thread that paints the windows.
// Lowering needs no privileges; raising would.
#pragma once

namespace velmora::platform {

class ThreadPriority {
  public:
    virtual ~ThreadPriority() = default;
    // Raises the calling thread's nice value by `steps`; false when the
    // system refused (the thread then keeps its priority).
    virtual bool LowerCallingThread(int steps) const = 0;
};

// setpriority on the calling thread's id (a Linux thread has its own nice value).
class PosixThreadPriority final : public ThreadPriority {
  public:
    bool LowerCallingThread(int steps) const override;
};

const ThreadPriority& SystemThreadPriority();

}  // namespace velmora::platform
