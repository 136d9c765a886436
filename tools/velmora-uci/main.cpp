// velmora-uci: the engine library over the UCI protocol on stdin/stdout.
#include <poll.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "quellar.h"
#include "uci_options.h"
#include "uci_session.h"

namespace {

void OnNodes(uint32_t low, int32_t high, int32_t) {
    activeSession->OnNodes(static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32 | low);
}
void OnDepth(int32_t depth, int32_t selectiveDepth) {
    activeSession->OnDepth(depth, selectiveDepth);
}
void OnCurrMove(const char* move, int32_t number, int32_t count) {
    activeSession->OnCurrMove(move, number, count);
}
void OnLine(const char* text, int32_t score) {
    activeSession->OnLine(text, score);
}
int32_t ReturnArgument(int32_t value) {
    return value;
}
int32_t ReturnZero(int32_t) {
    return 0;
}

// The directory of the executable, where the engine keeps its book and
// learning file.
std::string ProgramDirectory() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "./";
    std::string dir(path, static_cast<size_t>(n));
    return dir.substr(0, dir.rfind('/') + 1);
}

// Reads stdin without blocking the session's regular tick.
class LineReader {
  public:
    // 1: a line is in `line`; 0: nothing yet; -1: end of input.
    int Next(std::string& line, int timeoutMs) {
        if (TakeLine(line)) return 1;
        if (eof_) return buffer_.empty() ? -1 : (line.swap(buffer_), buffer_.clear(), 1);
        pollfd fd{STDIN_FILENO, POLLIN, 0};
        if (poll(&fd, 1, timeoutMs) <= 0) return 0;
        char chunk[4096];
        ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) {
            eof_ = true;
        } else {
            buffer_.append(chunk, static_cast<size_t>(n));
        }
        return TakeLine(line) ? 1 : 0;
    }

  private:
    bool TakeLine(std::string& line) {
        size_t end = buffer_.find('\n');
        if (end == std::string::npos) return false;
        line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    }
    std::string buffer_;
    bool eof_ = false;
};

}  // namespace

// "--engine-dir DIR" puts the book and the learning file somewhere other than
// beside the program (a tournament host's per-engine folder, a test's scratch
// directory).
std::string EngineDirectory(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--engine-dir") {
            std::string dir = argv[i + 1];
            if (!dir.empty() && dir.back() != '/') dir += '/';
            return dir;
        }
    }
    return ProgramDirectory();
}

int main(int argc, char** argv) {
    UciSession session;
    activeSession = &session;
    EngineCallbacks callbacks{nullptr, OnNodes,        OnDepth,   OnCurrMove,
                              OnLine,  ReturnArgument, ReturnZero};
    const std::string dir = EngineDirectory(argc, argv);
    if (QuellarInit(kStartHashKB, &callbacks, dir.c_str(), 0, QUELLAR_PEER_CHECK_VALUE) < 0 &&
        QuellarInit(512, &callbacks, dir.c_str(), 0, QUELLAR_PEER_CHECK_VALUE) < 0) {
        std::fputs("velmora-uci: the engine could not be initialised\n", stderr);
        return 1;
    }
    LineReader reader;
    std::string line;
    for (;;) {
        int got = reader.Next(line, 10);
        if (got < 0) break;
        if (got > 0 && !session.HandleLine(line)) break;
        session.Tick();
    }
    session.Shutdown();
    QuellarQuit();
    return 0;
}
