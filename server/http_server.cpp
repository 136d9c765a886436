/*
 * Serves one accepted connection until it is closed: process_and_close_socket loops over the
 * requests and hands httplib a RequestStream to read from and write to. Bytes go from the socket
 * into the stream's buffer, where the request line is rewritten before the parser sees any of it.
 * The target as sent is kept aside and put into the parsed request by a callback. StartRequest has
 * to come before each request, since it arms the rewriting and sets the deadline that reads and
 * writes share. A thread-local record carries method and status from httplib's logger back to the
 * loop.
 */
#include "http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace velmora::server {

namespace {

using Clock = std::chrono::steady_clock;

// A socket stream that rewrites the first line of every request and keeps
// each request within its deadline.
class RequestStream : public httplib::Stream {
  public:
    RequestStream(int sock, int readTimeoutMs, int writeTimeoutMs)
        : sock_(sock), readMs_(readTimeoutMs), writeMs_(writeTimeoutMs) {}

    // The next bytes begin a request, to be done by `deadline`.
    void StartRequest(Clock::time_point deadline) {
        // buffer_ is left alone: a client may have sent this request along with the one before,
        // and its first bytes are then already there.
        rewritePending_ = true;
        deadline_ = deadline;
        originalTarget_.clear();
    }
    // Waits up to `ms` for the next request on the connection.
    bool WaitForRequest(int ms) { return !buffer_.empty() || PollFor(POLLIN, ms); }
    const std::string& OriginalTarget() const { return originalTarget_; }

    bool is_readable() const override { return !buffer_.empty() || Poll(POLLIN, readMs_); }
    bool is_writable() const override { return Poll(POLLOUT, writeMs_); }

    // The first read of a request gathers its whole request line, so that the rewriting sees it
    // complete. Later reads hand out what is buffered and go to the socket only when nothing is;
    // they may return less than asked for.
    ssize_t read(char* ptr, size_t size) override {
        if (rewritePending_ && !RewriteRequestLine()) return -1;
        if (buffer_.empty() && !Fill()) return -1;
        const size_t n = std::min(size, buffer_.size());
        buffer_.copy(ptr, n);
        buffer_.erase(0, n);
        return static_cast<ssize_t>(n);
    }

    // Sends everything or fails. Each pass waits under the same deadline, so a client taking a few
    // bytes at a time gains no extra time. MSG_NOSIGNAL makes a closed connection an error here
    // instead of a SIGPIPE.
    ssize_t write(const char* ptr, size_t size) override {
        size_t sent = 0;
        while (sent < size) {
            if (!Poll(POLLOUT, writeMs_)) return -1;
            const ssize_t n = ::send(sock_, ptr + sent, size - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return -1;
            sent += static_cast<size_t>(n);
        }
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        Address(true, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        Address(false, ip, port);
    }
    socket_t socket() const override { return sock_; }

  private:
    // Longer request lines are refused; httplib's own limit is above this.
    static constexpr size_t MaxRequestLine = 8192;
    static constexpr size_t MaxSkippedLine = 1u << 20;

    // Waits for the socket at most `ms` and never past the request's deadline.
    bool Poll(short events, int ms) const {
        // With 3 s of the request left and a timeout of 5000 ms the wait is 3000 ms at most; with
        // nothing left there is no wait at all.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
        if (left.count() <= 0) return false;
        return PollFor(events, static_cast<int>(std::min<long long>(ms, left.count())));
    }

    bool PollFor(short events, int ms) const {
        pollfd p{sock_, events, 0};
        for (;;) {
            const int r = ::poll(&p, 1, ms);
            if (r < 0 && errno == EINTR) continue;
            // A hang-up or socket error counts as ready, so that the recv or send that follows
            // meets it and reports the failure.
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

    bool RewriteRequestLine() {
        size_t end;
        while ((end = buffer_.find('\n')) == std::string::npos) {
            if (buffer_.size() > MaxRequestLine) return SkipLongRequestLine();
            if (!Fill()) return false;
        }
        if (end > MaxRequestLine) return SkipLongRequestLine();
        rewritePending_ = false;
        const size_t targetStart = buffer_.find(' ');
        if (targetStart == std::string::npos || targetStart > end) return true;
        // A line without a version has no second space; find then gives npos, and the target ends
        // with the line.
        const size_t targetEnd = std::min(buffer_.find(' ', targetStart + 1), end);
        originalTarget_ = buffer_.substr(targetStart + 1, targetEnd - targetStart - 1);
        const size_t query = buffer_.find('?', targetStart);
        if (query == std::string::npos || query > targetEnd) return true;
        std::string rewritten;
        // The first "?" stays as the start of the query: "/a?b?c" becomes "/a?b%3Fc" for the
        // parser, while originalTarget_ keeps "/a?b?c".
        for (size_t i = query + 1; i < targetEnd; ++i)
            rewritten += buffer_[i] == '?' ? std::string("%3F") : std::string(1, buffer_[i]);
        buffer_.replace(query + 1, targetEnd - query - 1, rewritten);
        return true;
    }

    // A request line too long for the parser: the handler gets a target
    // longer than any request line may be (and refuses it by its length),
    // the parser a short line in its place.
    bool SkipLongRequestLine() {
        // Without a space find gives npos, which wraps to 0 when 1 is added, and the text is taken
        // from the start. The resize then cuts or pads it to 8193 bytes, one more than a request
        // line may have.
        originalTarget_ = buffer_.substr(std::min(buffer_.find(' ') + 1, buffer_.size()));
        originalTarget_.resize(MaxRequestLine + 1, '?');
        size_t skipped = 0;
        for (;;) {
            const size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                // Only the line itself is replaced; the headers behind it stay in the buffer for
                // the parser.
                buffer_.replace(0, end + 1, "GET /request-too-long HTTP/1.1\r\n");
                rewritePending_ = false;
                return true;
            }
            skipped += buffer_.size();
            buffer_.clear();
            if (skipped > MaxSkippedLine || !Fill()) return false;
        }
    }

    void Address(bool peer, std::string& ip, int& port) const {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        ip.clear();
        port = -1;
        auto* raw = reinterpret_cast<sockaddr*>(&address);
        if ((peer ? ::getpeername(sock_, raw, &length) : ::getsockname(sock_, raw, &length)) != 0)
            return;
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

    int sock_;
    int readMs_, writeMs_;
    Clock::time_point deadline_ = Clock::now();
    std::string buffer_;
    std::string originalTarget_;
    bool rewritePending_ = true;
};

// What httplib's logger tells of the request the worker is serving.
thread_local AccessRecord* currentRecord = nullptr;

int Milliseconds(time_t seconds, time_t microseconds) {
    return static_cast<int>(seconds * 1000 + microseconds / 1000);
}

}  // namespace

ProtocolHttpServer::ProtocolHttpServer() {
    set_logger([](const httplib::Request& request, const httplib::Response& response) {
        if (!currentRecord) return;
        currentRecord->method = request.method;
        currentRecord->status = response.status;
    });
}

bool ProtocolHttpServer::process_and_close_socket(socket_t sock) {
    RequestStream stream(sock, Milliseconds(read_timeout_sec_, read_timeout_usec_),
                         Milliseconds(write_timeout_sec_, write_timeout_usec_));
    const int idleMs = static_cast<int>(keep_alive_timeout_sec_ * 1000);
    bool ok = true;
    for (size_t left = keep_alive_max_count_; left > 0 && is_running(); --left) {
        // The first request skips the idle wait, as its connection is new; its first read waits
        // under the read timeout instead.
        if (left != keep_alive_max_count_ && !stream.WaitForRequest(idleMs)) break;
        // Taken after the idle wait, so that a quiet connection does not use up the time of its
        // next request.
        const auto start = Clock::now();
        stream.StartRequest(start + requestLimit_);
        AccessRecord record;
        record.method = "-";
        currentRecord = &record;
        bool closed = false;
        ok = process_request(stream, left == 1, closed, [&stream](httplib::Request& request) {
            request.target = stream.OriginalTarget();
        });
        // The record lives on this pass's stack, so the pointer must not outlast it.
        currentRecord = nullptr;
        record.targetLength = stream.OriginalTarget().size();
        record.time = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
        // A connection that ended before a request line was read has neither status nor target and
        // is not logged.
        if (accessLog_ && (record.status != 0 || !stream.OriginalTarget().empty()))
            accessLog_(record);
        if (!ok || closed) break;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}

}  // namespace velmora::server
