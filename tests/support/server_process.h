// velmora-server run as a child process for a test: started on a free port
// of 127.0.0.1, its log in a file, stopped with SIGTERM at the end.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace velmora::test_support {

// Launches the server as a child, learns its port from the log, and later ends it. The constructor
// forks, then polls the log until the port shows, the child exits or the start time runs out; a
// failed start leaves the port at 0, so callers have to test Listening() before using Port() or
// Host(). Running() and Stop() share the process id: whichever reaps the child stores the exit
// status and sets the id to -1, so that later calls neither wait for it nor signal it. RawGet() is
// the client side, a plain request to such a port.
class ServerProcess {
  public:
    // Starts VELMORA_BINARY_DIR/server/velmora-server with `arguments` (the
    // listening address is added) and waits until it listens.
    ServerProcess(const std::vector<std::string>& arguments, const std::filesystem::path& logFile,
                  std::chrono::seconds startTime = std::chrono::seconds(120))
        : log_(logFile) {
        std::vector<std::string> argv = {std::string(VELMORA_BINARY_DIR) + "/server/velmora-server",
                                         "--listen", "127.0.0.1:0"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        // Emptied here, not only in the child: a log left by an earlier
        // server would otherwise give its port to the wait below.
        std::ofstream(log_, std::ios::trunc);
        pid_ = ::fork();
        if (pid_ == 0) {
            const int fd = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, STDERR_FILENO);
            ::dup2(fd, STDOUT_FILENO);
            // execv wants a null-terminated array of writable pointers. They point into the
            // strings of argv, which stay alive because the child never leaves this block.
            std::vector<char*> raw;
            for (std::string& a : argv) raw.push_back(a.data());
            raw.push_back(nullptr);
            ::execv(raw[0], raw.data());
            ::_exit(127);
        }
        const auto until = std::chrono::steady_clock::now() + startTime;
        const std::regex listening("listening on 127\\.0\\.0\\.1:([0-9]+)");
        // Running() ends the wait early when the child has died, or when fork failed and the id is
        // -1.
        while (std::chrono::steady_clock::now() < until && port_ == 0 && Running()) {
            std::smatch m;
            const std::string text = Log();
            if (std::regex_search(text, m, listening))
                port_ = std::stoi(m[1]);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~ServerProcess() { Stop(); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool Listening() const { return port_ != 0; }
    int Port() const { return port_; }
    std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }
    pid_t Pid() const { return pid_; }
    std::string Log() const {
        std::ifstream in(log_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Resident memory in KiB, from /proc.
    long ResidentKb() const {
        // A line such as "VmRSS:   5120 kB" gives 5120: stol skips the blanks and stops at the
        // unit. Once the child is reaped no such file exists, and the result is -1.
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(in, line);)
            if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
        return -1;
    }
    // SIGTERM, then the exit status (-1 when it had to be killed).
    int Stop() {
        // Makes a second call, such as the destructor's, return the stored status. It also keeps
        // kill() from getting -1, which would signal every process the user may signal.
        if (pid_ <= 0) return exitStatus_;
        ::kill(pid_, SIGTERM);
        int status = 0;
        // 500 polls of 20 ms give the server about 10 seconds to shut down before SIGKILL.
        for (int i = 0; i < 500; ++i) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                pid_ = -1;
                return exitStatus_;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return exitStatus_ = -1;
    }

  private:
    bool Running() {
        int status = 0;
        if (pid_ <= 0) return false;
        if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
        // Reaping here consumes the status, so it is kept for Stop(). A failed execv shows up as
        // 127.
        exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        pid_ = -1;
        return false;
    }

    std::filesystem::path log_;
    pid_t pid_ = -1;
    int port_ = 0;
    int exitStatus_ = -1;
};

// One GET over a fresh connection: the status and the body as sent.
struct RawAnswer {
    int status = 0;
    std::string body;
};

inline RawAnswer RawGet(int port, const std::string& target) {
    RawAnswer answer;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return answer;
    }
    const std::string request =
        "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    // send() may take only part of the request, so the rest is offered again from the offset
    // reached.
    for (std::size_t sent = 0; sent < request.size();) {
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    std::string reply;
    char chunk[65536];
    // "Connection: close" makes the end of the stream mark the end of the reply, so no length is
    // parsed.
    for (ssize_t n; (n = ::recv(fd, chunk, sizeof chunk, 0)) > 0;)
        reply.append(chunk, static_cast<std::size_t>(n));
    ::close(fd);
    // The prefix is 9 characters long, so "HTTP/1.1 200 OK" gives 200. A reply without it leaves
    // the status at 0.
    if (reply.rfind("HTTP/1.1 ", 0) == 0) answer.status = std::stoi(reply.substr(9, 3));
    const std::size_t body = reply.find("\r\n\r\n");
    if (body != std::string::npos) answer.body = reply.substr(body + 4);
    return answer;
}

}  // namespace velmora::test_support
