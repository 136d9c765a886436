// Turns SIGTERM and SIGINT (the desktop logging out, Ctrl+C in a terminal)
// into the main window's close request, so the close sequence saves the game
// and the settings as File > Exit does.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace velmora::platform {

class SignalCloser : public QObject {
    Q_OBJECT

  public:
    // `close` runs on the GUI thread when a signal arrived.
    explicit SignalCloser(std::function<void()> close, QObject* parent = nullptr);
    ~SignalCloser() override;

  private:
    std::function<void()> close_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace velmora::platform
