/*
 * Waits by running a local event loop on the calling thread, so timers and queued calls run before
 * either wait returns. Callers must expect their own state to change meanwhile.
 */
#include "platform/painted_wait.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace velmora::platform {

void PaintedWait::For(int ms) {
    if (ms <= 0) return;
    QEventLoop loop;
    // The loop is the timer's context object, so the quit is delivered to it.
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

bool PaintedWait::Until(const std::function<bool()>& done, int timeoutMs) {
    // A condition that already holds returns without running any events.
    if (done()) return true;
    QElapsedTimer elapsed;
    elapsed.start();
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        // The time limit is only looked at on a tick, so even a timeout of 0 runs the loop until
        // the first one.
        if (done() || elapsed.elapsed() >= timeoutMs) loop.quit();
    });
    poll.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Asked once more after the loop, so `done` may be called again after it has held and must
    // bear that.
    return done();
}

}  // namespace velmora::platform
