/*
 * Runs a UCI engine as a child process and talks to it line by line over two pipes. The
 * constructor forks, executes the command and does the "uci" handshake; Started() is true only if
 * "uciok" came back. Afterwards Send writes a line, and ReadUntil and Sync take replies through
 * ReadLine, which keeps unread bytes in a shared buffer. The destructor asks the engine to quit
 * and kills it if it does not.
 */
#include "uci_engine_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace velmora::play {

UciEngineProcess::UciEngineProcess(const std::vector<std::string>& command) {
    if (command.empty()) return;
    // A child that dies turns our writes into errors, not a signal.
    ::signal(SIGPIPE, SIG_IGN);
    // Close-on-exec drops the original pipe ends in the child, while the copies dup2 makes on
    // stdin and stdout stay open.
    int toChild[2], fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0) return;
    if (::pipe2(fromChild, O_CLOEXEC) != 0) {
        ::close(toChild[0]);
        ::close(toChild[1]);
        return;
    }
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(toChild[0], STDIN_FILENO);
        ::dup2(fromChild[1], STDOUT_FILENO);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    in_ = toChild[1];
    out_ = fromChild[0];
    if (pid_ < 0) return;
    std::string line;
    if (!Send("uci")) return;
    // An empty prefix accepts any line, so the 20 seconds apply to each line of the greeting and
    // not to all of it.
    while (ReadUntil("", line, 20000)) {
        if (line.rfind("id name ", 0) == 0) name_ = line.substr(8);
        if (line == "uciok") {
            started_ = true;
            return;
        }
    }
}

UciEngineProcess::~UciEngineProcess() {
    if (in_ >= 0) {
        Send("quit");
        ::close(in_);
    }
    if (pid_ > 0) {
        int status = 0;
        // Up to 200 waits of 10 ms give the engine about two seconds to quit. Once it has been
        // reaped here, the next waitpid returns -1, not 0, and the kill is skipped.
        for (int i = 0; i < 200 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) ::usleep(10000);
        if (::waitpid(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
    }
    if (out_ >= 0) ::close(out_);
}

bool UciEngineProcess::Send(const std::string& line) {
    if (in_ < 0) return false;
    const std::string text = line + "\n";
    return ::write(in_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

bool UciEngineProcess::ReadUntil(const std::string& prefix, std::string& line, int timeoutMs) {
    // One deadline covers all the lines read, so a chatty engine cannot stretch the limit. Lines
    // without the prefix are dropped.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              end - std::chrono::steady_clock::now())
                              .count();
        if (!ReadLine(line, static_cast<int>(std::max<long long>(left, 0)))) return false;
        if (line.rfind(prefix, 0) == 0) return true;
    }
}

bool UciEngineProcess::ReadLine(std::string& line, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // A read may bring several lines or part of one. The buffer is searched first, so a
        // complete line is returned even with a time-out of 0.
        if (const std::size_t nl = buffer_.find('\n'); nl != std::string::npos) {
            line = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              end - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0 || out_ < 0) return false;
        pollfd fd{out_, POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(left)) <= 0) return false;
        char chunk[4096];
        const ssize_t n = ::read(out_, chunk, sizeof chunk);
        if (n <= 0) return false;
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

bool UciEngineProcess::Sync(int timeoutMs) {
    std::string line;
    return Send("isready") && ReadUntil("readyok", line, timeoutMs);
}

}  // namespace velmora::play
