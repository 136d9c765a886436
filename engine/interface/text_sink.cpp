/*
 * Passes each message to the registered observer, if any.
 */
#include "interface/text_sink.h"

#include <atomic>

namespace {
std::atomic<TextSinkObserver> observer{nullptr};
}

void SendToTextSink(std::string_view line) {
    // A single load, so a concurrent removal cannot come between the test and the call.
    if (TextSinkObserver watch = observer.load()) watch(line);
}

void SetTextSinkObserverForTesting(TextSinkObserver watcher) {
    observer.store(watcher);
}
