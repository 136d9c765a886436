// Another UCI engine as a child process on two pipes (for example Debian's
// stockfish at a limited strength), the opponent of a headless match.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace velmora::play {

class UciEngineProcess {
  public:
    // Starts `command` (a program path, then its arguments) and waits for
    // "uciok". Started() tells whether that worked.
    explicit UciEngineProcess(const std::vector<std::string>& command);
    ~UciEngineProcess();
    UciEngineProcess(const UciEngineProcess&) = delete;
    UciEngineProcess& operator=(const UciEngineProcess&) = delete;

    bool Started() const { return started_; }
    // The name the engine gave for itself ("id name"), empty when none.
    const std::string& Name() const { return name_; }
    bool Send(const std::string& line);
    // The first line starting with `prefix` within `timeoutMs`; false on a
    // time-out or the end of the engine's output.
    bool ReadUntil(const std::string& prefix, std::string& line, int timeoutMs);
    // The next line of output within `timeoutMs`; false on a time-out or the
    // end of the engine's output.
    bool ReadLine(std::string& line, int timeoutMs);
    // "isready" answered with "readyok".
    bool Sync(int timeoutMs = 20000);

  private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    bool started_ = false;
    std::string buffer_;
    std::string name_;
};

}  // namespace velmora::play
