// Times velmora-server on a database made at run time by repeating the real
// games of the test data (a million games by default):
//   - the index build (time, size of the index file, peak memory) and a
//     second start that reads the index;
//   - per request kind, concurrent keep-alive clients on loopback for a few
//     seconds each: requests per second, p50 and p99 latency.
//
//   bench-server [--games N] [--clients C] [--seconds S] [--keep] [--file PATH]
//
// The database and its index go to the temporary folder and are removed
// afterwards unless --keep is given; --file uses an existing database.
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "chess/move_text.h"
#include "online/position_code.h"
#include "online/request_urls.h"
#include "support/generated_games.h"
#include "support/server_process.h"

namespace {

using Clock = std::chrono::steady_clock;

long StatusKb(pid_t pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
    return -1;
}

velmora::chess::GuiPosition After(const std::vector<const char*>& moves) {
    velmora::chess::GuiPosition p;
    p.SetStartPosition();
    for (const char* san : moves) {
        velmora::chess::GuiMove move;
        velmora::chess::ReadMoveText(p, san, move);
        p.MakeMove(move);
    }
    return p;
}

struct Kind {
    const char* name;
    std::string target;
    std::string marker;
};

struct Figures {
    long requests = 0, failures = 0;
    double seconds = 0, p50 = 0, p99 = 0, bytes = 0;
};

Figures Load(int port, const Kind& kind, int clients, std::chrono::seconds length) {
    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
    std::atomic<long> failures{0};
    std::atomic<double> bytes{0};
    const auto start = Clock::now();
    const auto until = start + length;
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", port);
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
                    ++failures;
                    continue;
                }
                bytes = bytes + static_cast<double>(result->body.size());
                latencies[static_cast<std::size_t>(c)].push_back(ms);
            }
        });
    }
    for (std::thread& t : threads) t.join();
    Figures f;
    f.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> all;
    for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    f.requests = static_cast<long>(all.size());
    f.failures = failures.load();
    if (!all.empty()) {
        f.p50 = all[all.size() / 2];
        f.p99 = all[std::min(all.size() - 1, all.size() * 99 / 100)];
        f.bytes = bytes.load() / static_cast<double>(all.size());
    }
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t games = 1'000'000;
    int clients = 32;
    int seconds = 10;
    bool keep = false;
    std::string file;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--games") && i + 1 < argc) {
            games = std::strtoull(argv[++i], nullptr, 10);
        } else if (!std::strcmp(argv[i], "--clients") && i + 1 < argc) {
            clients = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) {
            seconds = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--keep")) {
            keep = true;
        } else if (!std::strcmp(argv[i], "--file") && i + 1 < argc) {
            file = argv[++i];
            keep = true;
        } else {
            std::fprintf(stderr,
                         "usage: bench-server [--games N] [--clients C] [--seconds S] [--keep] "
                         "[--file PATH]\n");
            return 2;
        }
    }
    const auto folder =
        std::filesystem::temp_directory_path() / ("bench-server-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    if (file.empty()) {
        file = (folder / "games.pgn").string();
        std::printf("bench-server: writing %llu games of repeated real games to %s\n",
                    static_cast<unsigned long long>(games), file.c_str());
        if (!velmora::bench::WriteGamesOfCount(file, games)) {
            std::fprintf(stderr, "bench-server: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    const auto cleanUp = [&] {
        if (!keep) std::filesystem::remove_all(folder);
    };
    const std::vector<std::string> arguments = {"--index-dir", folder.string(), file};

    // The first start builds the index.
    auto start = Clock::now();
    auto server = std::make_unique<velmora::test_support::ServerProcess>(
        arguments, folder / "build.log", std::chrono::seconds(3600));
    if (!server->Listening()) {
        std::fprintf(stderr, "bench-server: the service did not start:\n%s", server->Log().c_str());
        cleanUp();
        return 1;
    }
    const double buildSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    const long buildPeakKb = StatusKb(server->Pid(), "VmHWM:");
    std::smatch m;
    const std::string buildLog = server->Log();
    std::string summary;
    if (std::regex_search(buildLog, m,
                          std::regex(": ([0-9]+ games, [0-9]+ positions, [0-9.]+ MB)")))
        summary = m[1];
    server->Stop();

    // The second start reads it.
    start = Clock::now();
    server = std::make_unique<velmora::test_support::ServerProcess>(arguments, folder / "serve.log",
                                                                    std::chrono::seconds(3600));
    const double reopenSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!server->Listening()) {
        std::fprintf(stderr, "bench-server: the service did not start again\n");
        cleanUp();
        return 1;
    }
    const long startKb = StatusKb(server->Pid(), "VmRSS:");

    using velmora::online::PositionForm;
    using velmora::online::PositionTextBytes;
    const auto ruyLopez = After({"e4", "e5", "Nf3", "Nc6", "Bb5"});
    const auto sicilian = After({"e4", "c5"});
    const auto start0 = After({});
    const std::string ps = *PositionTextBytes(ruyLopez, PositionForm::Short);
    const Kind kinds[] = {
        {"name search (Steinitz v Zukertort)",
         velmora::online::SearchRequestTarget(u"(&(white=Steinitz*)(black=Zukertort*))"),
         "LDAP: end searching\r\n"},
        {"position search (Ruy Lopez)",
         velmora::online::SearchRequestTarget(u"(ps=" + std::u16string(ps.begin(), ps.end()) +
                                              u")"),
         "LDAP: end searching\r\n"},
        {"tree lookup (after 1.e4 c5)",
         velmora::online::TreeRequestTarget(false,
                                            *PositionTextBytes(sicilian, PositionForm::Full)),
         "</body>\r\n"},
        {"tree lookup (start position)",
         velmora::online::TreeRequestTarget(true, *PositionTextBytes(start0, PositionForm::Full)),
         "</body>\r\n"},
    };
    std::printf("database: %s (%s), %.1f MB of PGN\n", file.c_str(), summary.c_str(),
                std::filesystem::file_size(file) / 1048576.0);
    std::printf("  %-38s %9.1f s   (peak memory %.0f MB)\n", "start with an index build",
                buildSeconds, buildPeakKb / 1024.0);
    std::printf("  %-38s %9.1f s   (resident %.0f MB)\n", "start with the index file",
                reopenSeconds, startKb / 1024.0);
    std::printf("load: %d keep-alive clients on loopback, %d s per kind\n", clients, seconds);
    std::printf("  %-38s %10s %9s %9s %10s\n", "request", "req/s", "p50 ms", "p99 ms", "answer");
    bool failed = false;
    for (const Kind& kind : kinds) {
        const Figures f = Load(server->Port(), kind, clients, std::chrono::seconds(seconds));
        std::printf("  %-38s %10.0f %9.2f %9.2f %7.0f KB%s\n", kind.name, f.requests / f.seconds,
                    f.p50, f.p99, f.bytes / 1024.0,
                    f.failures ? ("  (" + std::to_string(f.failures) + " failed)").c_str() : "");
        failed = failed || f.failures > 0;
    }
    std::printf("  %-38s %9.0f MB\n", "resident after the load",
                StatusKb(server->Pid(), "VmRSS:") / 1024.0);
    server->Stop();
    cleanUp();
    return failed ? 1 : 0;
}
