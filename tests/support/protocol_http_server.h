// cpp-httplib 0.11 answers 400 to a request whose target holds a second
// "?", as both requests of the online service do ("...?ldapsearchpocket?...",
// "...?readtree?..."). This server hands its parser the request line with
// every "?" after the first written as "%3F" (so `path` and `params` are
// parsed from that form) and `target` as it was sent, and otherwise serves
// as httplib does: keep-alive, read
// and write time-outs, its thread pool and handlers.
#pragma once

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

namespace velmora::test_support {

// Takes over httplib's handling of a connection: process_and_close_socket wraps the socket in one
// Stream and runs the requests through process_request. StartRequest arms the Stream, whose next
// read collects the whole request line, saves its target and rewrites it before httplib's parser
// gets a byte. The callback then puts the saved target into the request. Bytes received beyond
// what was read stay in buffer_ for the next request, so a connection must keep the same Stream to
// its end.
class ProtocolHttpServer : public httplib::Server {
  private:
    // A socket stream that rewrites the first line of every request.
    class Stream : public httplib::Stream {
      public:
        Stream(int sock, int readTimeoutMs, int writeTimeoutMs)
            : sock_(sock), readMs_(readTimeoutMs), writeMs_(writeTimeoutMs) {}

        // The next bytes begin a request.
        void StartRequest() { rewritePending_ = true; }
        // The target of the last request line as it was sent.
        const std::string& OriginalTarget() const { return originalTarget_; }
        // Waits up to `ms` for the next request; false when none comes.
        bool WaitForRequest(int ms) { return !buffer_.empty() || Poll(POLLIN, ms); }

        // Bytes already taken from the socket are invisible to poll, so the buffer is asked first.
        bool is_readable() const override { return !buffer_.empty() || Poll(POLLIN, readMs_); }
        bool is_writable() const override { return Poll(POLLOUT, writeMs_); }

        ssize_t read(char* ptr, size_t size) override {
            // Must run before any byte is handed out, since the parser cannot take back a line it
            // has read.
            if (rewritePending_ && !RewriteRequestLine()) return -1;
            if (buffer_.empty() && !Fill()) return -1;
            // May give fewer bytes than asked for; it waits for the socket only when the buffer is
            // empty.
            const size_t n = std::min(size, buffer_.size());
            buffer_.copy(ptr, n);
            buffer_.erase(0, n);
            return static_cast<ssize_t>(n);
        }

        // Sends everything or reports -1. The time-out applies to each wait for room, not to the
        // whole answer.
        ssize_t write(const char* ptr, size_t size) override {
            size_t sent = 0;
            while (sent < size) {
                if (!Poll(POLLOUT, writeMs_)) return -1;
                // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise
                // SIGPIPE could end the whole test process.
                const ssize_t n = ::send(sock_, ptr + sent, size - sent, MSG_NOSIGNAL);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) return -1;
                sent += static_cast<size_t>(n);
            }
            return static_cast<ssize_t>(size);
        }

        void get_remote_ip_and_port(std::string& ip, int& port) const override {
            Address(::getpeername, ip, port);
        }
        void get_local_ip_and_port(std::string& ip, int& port) const override {
            Address(::getsockname, ip, port);
        }
        socket_t socket() const override { return sock_; }

      private:
        // Checked before each Fill, so an unfinished line can reach 16384 + 4096 = 20480 bytes
        // before it is given up.
        static constexpr size_t MaxRequestLine = 16384;

        bool Poll(short events, int ms) const {
            pollfd p{sock_, events, 0};
            for (;;) {
                const int r = ::poll(&p, 1, ms);
                if (r < 0 && errno == EINTR) continue;
                // A hang-up or error counts as ready, so that the recv or send that follows meets
                // it at once and reports it.
                return r > 0 && (p.revents & (events | POLLHUP | POLLERR));
            }
        }

        bool Fill() {
            if (!Poll(POLLIN, readMs_)) return false;
            char chunk[4096];
            for (;;) {
                const ssize_t n = ::recv(sock_, chunk, sizeof chunk, 0);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) return false;
                buffer_.append(chunk, static_cast<size_t>(n));
                return true;
            }
        }

        // Writes each "?" after the first one in the target as "%3F".
        bool RewriteRequestLine() {
            size_t end;
            // The line may already be complete from an earlier recv; then nothing is waited for.
            while ((end = buffer_.find('\n')) == std::string::npos) {
                if (buffer_.size() > MaxRequestLine || !Fill()) return false;
            }
            // Cleared before the early returns below, so a line without a target or query passes
            // to httplib unchanged and is not examined again.
            rewritePending_ = false;
            originalTarget_.clear();
            const size_t targetStart = buffer_.find(' ');
            // A first space beyond the line end belongs to a later line, not to this request line.
            if (targetStart == std::string::npos || targetStart > end) return true;
            // Without a second space find gives npos, the largest value, and the target then runs
            // to the line end.
            const size_t targetEnd = std::min(buffer_.find(' ', targetStart + 1), end);
            originalTarget_ = buffer_.substr(targetStart + 1, targetEnd - targetStart - 1);
            const size_t query = buffer_.find('?', targetStart);
            if (query == std::string::npos || query > targetEnd) return true;
            std::string target = buffer_.substr(query + 1, targetEnd - query - 1);
            std::string rewritten;
            for (const char c : target)
                rewritten += c == '?' ? std::string("%3F") : std::string(1, c);
            // "/a?readtree?0" becomes "/a?readtree%3F0": two bytes longer in the buffer, while
            // originalTarget_ keeps the sent form.
            buffer_.replace(query + 1, target.size(), rewritten);
            return true;
        }

        // `get` is getpeername or getsockname, which take the same arguments. If it fails, or the
        // family is neither IPv4 nor IPv6, the address stays empty and the port -1.
        template <class Get>
        void Address(Get get, std::string& ip, int& port) const {
            sockaddr_storage address{};
            socklen_t length = sizeof address;
            ip.clear();
            port = -1;
            if (get(sock_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return;
            char text[INET6_ADDRSTRLEN] = {};
            if (address.ss_family == AF_INET) {
                const auto* a = reinterpret_cast<const sockaddr_in*>(&address);
                ::inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
                port = ntohs(a->sin_port);
            } else if (address.ss_family == AF_INET6) {
                const auto* a = reinterpret_cast<const sockaddr_in6*>(&address);
                ::inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
                port = ntohs(a->sin6_port);
            }
            ip = text;
        }

        // Borrowed: the Stream never closes it, process_and_close_socket does.
        int sock_;
        int readMs_, writeMs_;
        std::string buffer_;
        std::string originalTarget_;
        bool rewritePending_ = true;
    };

    bool process_and_close_socket(socket_t sock) override {
        // Whole milliseconds: 5 s and 500000 us give 5500, and a remainder under 1000 us is
        // dropped.
        const int readMs = static_cast<int>(read_timeout_sec_ * 1000 + read_timeout_usec_ / 1000);
        const int writeMs =
            static_cast<int>(write_timeout_sec_ * 1000 + write_timeout_usec_ / 1000);
        const int idleMs = static_cast<int>(keep_alive_timeout_sec_ * 1000);
        Stream stream(sock, readMs, writeMs);
        bool ok = true;
        for (size_t left = keep_alive_max_count_; left > 0 && is_running(); --left) {
            // The first request skips the idle wait and has the read time-out instead. Later ones
            // wait up to the keep-alive time, unless their bytes are already buffered; an idle end
            // leaves ok as the last request set it.
            if (left != keep_alive_max_count_ && !stream.WaitForRequest(idleMs)) break;
            stream.StartRequest();
            bool closed = false;
            // left == 1 marks the last request this connection may carry, so httplib can announce
            // the close in its answer.
            ok = process_request(stream, left == 1, closed, [&stream](httplib::Request& request) {
                request.target = stream.OriginalTarget();
            });
            if (!ok || closed) break;
        }
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return ok;
    }
};

}  // namespace velmora::test_support
