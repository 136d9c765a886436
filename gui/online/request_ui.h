// What a request to the online service asks of the program while it runs:
// a progress window with Cancel (the main window stays painted; the request
// runs on the calling thread and comes back here every few tens of
// milliseconds) and the catalogue's messages. The main frame implements it;
// velmora-pgn and the tests have their own.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/message_keys.h"

namespace velmora::online {

class RequestUi {
  public:
    virtual ~RequestUi() = default;

    // The request begins: wait cursor, a progress window with Cancel.
    virtual void RequestStarted() = 0;
    // Called often while the request runs, with the bytes received so far:
    // process pending paint events and the Cancel button. False cancels.
    virtual bool RequestRunning(std::uint64_t received) = 0;
    // The request has ended, whatever its outcome.
    virtual void RequestEnded() = 0;

    // A catalogue message in a message box.
    virtual void ShowMessage(app::MessageKey key) = 0;
    // A fixed text that is no catalogue message (shown as plain text).
    virtual void ShowText(std::u16string_view text) = 0;
};

}  // namespace velmora::online
