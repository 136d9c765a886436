// Where the views send the frame's commands (keys, taps, context menus): the
// command is queued and handled once the current event is done, as a posted
// window message would be.
#pragma once

namespace velmora::views {

class CommandSink {
  public:
    virtual ~CommandSink() = default;
    virtual void PostCommand(int id) = 0;
};

}  // namespace velmora::views
