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

#include "request_load.h"
#include "support/generated_games.h"
#include "support/server_process.h"

using velmora::bench::Clock;
using velmora::bench::StatusKb;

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

    const auto kinds = velmora::bench::RequestKinds();
    std::printf("database: %s (%s), %.1f MB of PGN\n", file.c_str(), summary.c_str(),
                std::filesystem::file_size(file) / 1048576.0);
    std::printf("  %-38s %9.1f s   (peak memory %.0f MB)\n", "start with an index build",
                buildSeconds, buildPeakKb / 1024.0);
    std::printf("  %-38s %9.1f s   (resident %.0f MB)\n", "start with the index file",
                reopenSeconds, startKb / 1024.0);
    std::printf("load: %d keep-alive clients on loopback, %d s per kind\n", clients, seconds);
    velmora::bench::PrintLoadHeader();
    bool failed = false;
    for (const auto& kind : kinds) {
        const double first = velmora::bench::FirstRequest(server->Port(), kind);
        const auto f =
            velmora::bench::Load({server->Port()}, kind, clients, std::chrono::seconds(seconds));
        failed = !velmora::bench::PrintLoad(kind, first, f) || failed;
    }
    std::printf("  %-38s %9.0f MB\n", "resident after the load",
                StatusKb(server->Pid(), "VmRSS:") / 1024.0);
    server->Stop();
    cleanUp();
    return failed ? 1 : 0;
}
