// The engine's protocol messages end here and are discarded; tests may watch.
#pragma once

#include <string_view>

void SendToTextSink(std::string_view line);

using TextSinkObserver = void (*)(std::string_view line);
// nullptr removes the observer.
void SetTextSinkObserverForTesting(TextSinkObserver observer);
