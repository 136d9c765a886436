// A UCI engine as a child process on two pipes: lines sent to its input,
// its output read up to an expected line.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "support/temp_dir.h"

namespace velmora::test_support {

class UciProcess {
  public:
    // Where velmora-uci keeps its book and learning file ("--engine-dir").
    enum class EngineDir {
        kBesideProgram,    // none given: the program's own folder (any other engine)
        kScratch,          // a fresh directory, so learned records never leak between tests
        kScratchWithBook,  // the same, holding a copy of the book shipped beside the program
    };

    UciProcess(const std::string& binary, EngineDir engineDir) {
        // A child that has died turns a write into a failed check rather
        // than a signal that ends the whole test program.
        ::signal(SIGPIPE, SIG_IGN);
        if (engineDir != EngineDir::kBesideProgram) {
            scratch_.emplace("velmora-uci");
            if (engineDir == EngineDir::kScratchWithBook) {
                const auto book = std::filesystem::path(binary).parent_path() / "book.pbk";
                std::error_code error;
                std::filesystem::copy_file(book, scratch_->path() / "book.pbk", error);
                if (error) ADD_FAILURE() << "cannot copy " << book << ": " << error.message();
            }
        }
        // Close-on-exec: a second child must not hold this one's input open,
        // or closing it would never reach the engine as end of input.
        int toChild[2], fromChild[2];
        if (::pipe2(toChild, O_CLOEXEC) != 0) return;
        if (::pipe2(fromChild, O_CLOEXEC) != 0) {
            ::close(toChild[0]);
            ::close(toChild[1]);
            return;
        }
        const std::string dir = scratch_ ? scratch_->path().string() : std::string();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(toChild[0], STDIN_FILENO);
            ::dup2(fromChild[1], STDOUT_FILENO);
            if (dir.empty()) {
                ::execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
            } else {
                ::execl(binary.c_str(), binary.c_str(), "--engine-dir", dir.c_str(),
                        static_cast<char*>(nullptr));
            }
            ::_exit(127);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        if (pid_ < 0) {
            ::close(toChild[1]);
            ::close(fromChild[0]);
            return;
        }
        in_ = toChild[1];
        out_ = fromChild[0];
    }

#ifdef VELMORA_UCI_BINARY
    // velmora-uci as built for this suite.
    explicit UciProcess(EngineDir engineDir = EngineDir::kScratch)
        : UciProcess(VELMORA_UCI_BINARY, engineDir) {}
#endif

    ~UciProcess() {
        if (in_ >= 0) {
            if (pid_ > 0) Write("quit\n");
            ::close(in_);
        }
        if (pid_ > 0) {
            int status = 0;
            for (int i = 0; i < 200 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) ::usleep(10000);
            if (::waitpid(pid_, &status, WNOHANG) == 0) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
            }
        }
        if (out_ >= 0) ::close(out_);
    }
    UciProcess(const UciProcess&) = delete;
    UciProcess& operator=(const UciProcess&) = delete;

    bool Started() const {
        return in_ >= 0 && out_ >= 0;
    }

    void Send(const std::string& line) {
        ASSERT_TRUE(Write(line + "\n")) << "cannot send \"" << line << "\"";
    }

    // Lines up to and including the first that starts with `prefix`; fails
    // the test when none comes before the timeout or the end of output.
    std::vector<std::string> ReadUntil(const std::string& prefix, int timeoutMs = 20000) {
        std::vector<std::string> lines;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            std::size_t nl;
            while ((nl = buffer_.find('\n')) != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                lines.push_back(line);
                if (line.rfind(prefix, 0) == 0) return lines;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || out_ < 0) break;
            pollfd fd{out_, POLLIN, 0};
            if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) break;
            char chunk[4096];
            const ssize_t n = ::read(out_, chunk, sizeof chunk);
            if (n <= 0) break;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
        ADD_FAILURE() << "no line starting with \"" << prefix << "\"";
        return lines;
    }

    // Waits for the process to end; its exit status (-1 when it did not exit).
    int Wait() {
        if (pid_ <= 0) return -1;
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The same, but a process still running after `timeoutMs` is killed
    // and the result is -1.
    int Wait(int timeoutMs) {
        if (pid_ <= 0) return -1;
        int status = 0;
        for (int waited = 0; ::waitpid(pid_, &status, WNOHANG) == 0; waited += 10) {
            if (waited >= timeoutMs) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                pid_ = -1;
                return -1;
            }
            ::usleep(10000);
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    bool Write(const std::string& text) {
        if (in_ < 0) return false;
        return ::write(in_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }

    std::optional<TempDir> scratch_;
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    std::string buffer_;
};

}  // namespace velmora::test_support
