// The HTTP front of the service on cpp-httplib.
//
// cpp-httplib 0.11 answers 400 to a request whose target holds a second
// "?", as both requests of the online service do ("...?ldapsearchpocket?...",
// "...?readtree?..."). This server reads each connection itself: the request
// line goes to httplib's parser with every "?" after the first written as
// "%3F" (so `path` and `params` are parsed from that form), and `target`
// holds the target as it was sent (a request line over 8 KiB arrives as a
// target longer than that, for the handler to refuse). Everything else is httplib's: keep-alive,
// its thread pool and handlers. On top, each request has a deadline for
// reading it and writing its answer, so a slow client cannot hold a worker
// however it spaces its bytes, and each request can be logged with its time.
#pragma once

#include <httplib.h>

#include <chrono>
#include <functional>
#include <string>

namespace velmora::server {

struct AccessRecord {
    std::string method;  // "-" when the request line could not be read
    std::size_t targetLength = 0;
    int status = 0;  // 0: no answer was written
    std::chrono::microseconds time{0};
};

class ProtocolHttpServer : public httplib::Server {
  public:
    ProtocolHttpServer();

    // Reading a request and writing its answer must be done within this.
    void SetRequestDeadline(std::chrono::milliseconds limit) { requestLimit_ = limit; }
    // Called once per request, on the worker that served it.
    void SetAccessLog(std::function<void(const AccessRecord&)> log) { accessLog_ = std::move(log); }

  private:
    bool process_and_close_socket(socket_t sock) override;

    std::chrono::milliseconds requestLimit_{60'000};
    std::function<void(const AccessRecord&)> accessLog_;
};

}  // namespace velmora::server
