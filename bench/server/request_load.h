// What both server benchmarks share: the request kinds they time and the
// load of concurrent keep-alive clients on loopback that times them.
#pragma once

#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "chess/move_text.h"
#include "online/position_code.h"
#include "online/request_urls.h"

namespace velmora::bench {

using Clock = std::chrono::steady_clock;

// A field of /proc/PID/status in kB; -1 when it cannot be read.
inline long StatusKb(pid_t pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
    return -1;
}

inline chess::GuiPosition After(const std::vector<const char*>& moves) {
    chess::GuiPosition p;
    p.SetStartPosition();
    for (const char* san : moves) {
        chess::GuiMove move;
        chess::ReadMoveText(p, san, move);
        p.MakeMove(move);
    }
    return p;
}

struct RequestKind {
    const char* name;
    std::string target;
    std::string marker;  // how a whole answer ends
};

// A name search, a position search and two tree lookups, over games made
// from the real games of the test data.
inline std::vector<RequestKind> RequestKinds() {
    using online::PositionForm;
    using online::PositionTextBytes;
    const std::string ps =
        *PositionTextBytes(After({"e4", "e5", "Nf3", "Nc6", "Bb5"}), PositionForm::Short);
    return {
        {"name search (Steinitz v Zukertort)",
         online::SearchRequestTarget(u"(&(white=Steinitz*)(black=Zukertort*))"),
         "LDAP: end searching\r\n"},
        {"position search (Ruy Lopez)",
         online::SearchRequestTarget(u"(ps=" + std::u16string(ps.begin(), ps.end()) + u")"),
         "LDAP: end searching\r\n"},
        {"tree lookup (after 1.e4 c5)",
         online::TreeRequestTarget(false,
                                   *PositionTextBytes(After({"e4", "c5"}), PositionForm::Full)),
         "</body>\r\n"},
        {"tree lookup (start position)",
         online::TreeRequestTarget(true, *PositionTextBytes(After({}), PositionForm::Full)),
         "</body>\r\n"},
    };
}

struct LoadFigures {
    long requests = 0, failures = 0;
    double seconds = 0, p50 = 0, p99 = 0, bytes = 0;
    std::string firstFailure;  // what went wrong first, for the report
};

// `clients` keep-alive clients asking the same request for `length`, spread
// over the servers listening on `ports` (client c asks ports[c % n]).
inline LoadFigures Load(const std::vector<int>& ports, const RequestKind& kind, int clients,
                        std::chrono::seconds length) {
    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
    std::atomic<long> failures{0};
    std::atomic<double> bytes{0};
    std::mutex failureMutex;
    std::string firstFailure;
    const auto start = Clock::now();
    const auto until = start + length;
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", ports[static_cast<std::size_t>(c) % ports.size()]);
            client.set_url_encode(false);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            client.set_read_timeout(120);
            while (Clock::now() < until) {
                const auto sent = Clock::now();
                const auto result = client.Get(kind.target);
                const double ms =
                    std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
                if (!result || result->status != 200 || !result->body.ends_with(kind.marker)) {
                    if (failures++ == 0) {
                        const std::lock_guard<std::mutex> lock(failureMutex);
                        firstFailure = !result ? "no answer: " + httplib::to_string(result.error())
                                               : "status " + std::to_string(result->status) + ": " +
                                                     result->body.substr(0, 200);
                    }
                    continue;
                }
                bytes = bytes + static_cast<double>(result->body.size());
                latencies[static_cast<std::size_t>(c)].push_back(ms);
            }
        });
    }
    for (std::thread& t : threads) t.join();
    LoadFigures f;
    f.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> all;
    for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    f.requests = static_cast<long>(all.size());
    f.failures = failures.load();
    f.firstFailure = firstFailure;
    if (!all.empty()) {
        f.p50 = all[all.size() / 2];
        f.p99 = all[std::min(all.size() - 1, all.size() * 99 / 100)];
        f.bytes = bytes.load() / static_cast<double>(all.size());
    }
    return f;
}

// One request on its own, before any load: its time in ms (-1 when it failed).
inline double FirstRequest(int port, const RequestKind& kind) {
    httplib::Client client("127.0.0.1", port);
    client.set_url_encode(false);
    client.set_read_timeout(120);
    const auto sent = Clock::now();
    const auto result = client.Get(kind.target);
    if (!result || result->status != 200 || !result->body.ends_with(kind.marker)) return -1;
    return std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
}

inline void PrintLoadHeader() {
    std::printf("  %-38s %9s %10s %9s %9s %10s\n", "request", "first ms", "req/s", "p50 ms",
                "p99 ms", "answer");
}

// One line of figures; false when a request failed.
inline bool PrintLoad(const RequestKind& kind, double first, const LoadFigures& f) {
    std::printf("  %-38s %9.2f %10.0f %9.2f %9.2f %7.0f KB%s\n", kind.name, first,
                f.requests / f.seconds, f.p50, f.p99, f.bytes / 1024.0,
                f.failures ? ("  (" + std::to_string(f.failures) + " failed)").c_str() : "");
    if (f.failures) std::printf("    first failure: %s\n", f.firstFailure.c_str());
    return f.failures == 0 && first >= 0;
}

}  // namespace velmora::bench
