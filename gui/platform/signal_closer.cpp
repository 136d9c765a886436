/*
 * Carries a signal from its handler to the GUI thread through a process-wide pipe: the handler
 * writes a byte, the socket notifier wakes the event loop, and the lambda there drains the pipe
 * and calls the close function.
 */
#include "platform/signal_closer.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace velmora::platform {
namespace {

// The handler may only write a byte; the GUI thread reads it through the
// notifier and does the real work there.
int signalPipe[2] = {-1, -1};

void OnSignal(int) {
    // The handler may interrupt code about to read errno, so the write must not leave its own
    // value there.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

SignalCloser::SignalCloser(std::function<void()> close, QObject* parent)
    : QObject(parent), close_(std::move(close)) {
    // A later object reuses the pipe. Without one the handlers are not installed and signals act
    // as before.
    if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        // Signals that pile up give one close; the non-blocking read ends the loop once the pipe
        // is empty.
        while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        if (close_) close_();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

SignalCloser::~SignalCloser() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

}  // namespace velmora::platform
