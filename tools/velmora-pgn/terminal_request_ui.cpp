// How the online commands show a request on a terminal.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <iostream>

#include "app/message_catalog.h"
#include "chess/text_encoding.h"
#include "online_commands.h"

namespace velmora::pgntool {

namespace {

// Set inside the signal handler and read by RequestRunning. A handler may interrupt any
// instruction, so it does no more than store to this atomic.
std::atomic<bool> interrupted{false};
struct sigaction previousInterrupt;

void OnInterrupt(int) {
    interrupted.store(true);
}

}  // namespace

// The flag is cleared before the handler goes in, so a Ctrl+C from an earlier request cannot
// cancel this one.
void TerminalRequestUi::RequestStarted() {
    terminal_ = ::isatty(STDERR_FILENO) != 0;
    interrupted.store(false);
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &previousInterrupt);
}

// Redraws only when the count of whole KB changes: 2047 bytes still show 1, 2048 show 2. The
// result turns false once Ctrl+C was pressed.
bool TerminalRequestUi::RequestRunning(std::uint64_t received) {
    if (terminal_ && received / 1024 != shownKb_) {
        shownKb_ = received / 1024;
        std::fprintf(stderr, "\r%s: %llu KB received", command_.c_str(),
                     static_cast<unsigned long long>(shownKb_));
        std::fflush(stderr);
    }
    return !interrupted.load();
}

void TerminalRequestUi::RequestEnded() {
    ::sigaction(SIGINT, &previousInterrupt, nullptr);
    // ~0ull means that no progress line was drawn, so there is nothing to blank out.
    if (terminal_ && shownKb_ != ~0ull) std::fprintf(stderr, "\r%60s\r", "");
}

void TerminalRequestUi::ShowMessage(app::MessageKey key) {
    ShowText(app::MessageCatalog::English().Text(key));
}

void TerminalRequestUi::ShowText(std::u16string_view text) {
    std::cerr << "velmora-pgn: " << command_ << ": " << chess::EncodeUtf8(text) << "\n";
}

}  // namespace velmora::pgntool
