// Times velmora-server's PostgreSQL form on a cluster of its own (initdb in
// the temporary folder, removed afterwards), with a database made at run
// time from the real games of the test data, every copy a game of its own
// (a million games by default):
//   - `velmora-server import` of them: time, games per second, the size of
//     the database, of the position index and of the header indexes;
//   - per request kind, concurrent keep-alive clients on loopback for a few
//     seconds each against one server process and then against two on the
//     same database (the clients split between them): the time of the
//     first request alone (before a server keeps the tree of a position
//     many games reach), then requests per second, p50 and p99 latency.
//
//   bench-server-postgres [--games N] [--clients C] [--seconds S]
//                         [--connections N] [--batch N]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "request_load.h"
#include "server/postgres_cluster.h"
#include "support/command.h"
#include "support/generated_games.h"
#include "support/server_process.h"

namespace {

using velmora::bench::Clock;
namespace pg = velmora::server::pg;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// One number the superuser's query gives; -1 when it fails.
std::int64_t Number(pg::Connection& connection, const char* sql) {
    const pg::Result result = connection.Exec(sql, pg::Params());
    return pg::Succeeded(result) ? pg::Int8At(result, 0, 0) : -1;
}

double Mb(std::int64_t bytes) {
    return static_cast<double>(bytes) / 1048576.0;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t games = 1'000'000;
    int clients = 32;
    int seconds = 10;
    std::string connections = "8";
    std::string batch = "10000";
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--games") && i + 1 < argc) {
            games = std::strtoull(argv[++i], nullptr, 10);
        } else if (!std::strcmp(argv[i], "--clients") && i + 1 < argc) {
            clients = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) {
            seconds = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--connections") && i + 1 < argc) {
            connections = argv[++i];
        } else if (!std::strcmp(argv[i], "--batch") && i + 1 < argc) {
            batch = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: bench-server-postgres [--games N] [--clients C] [--seconds S] "
                         "[--connections N] [--batch N]\n");
            return 2;
        }
    }
    if (!velmora::test_support::PostgresCluster::Installed()) {
        std::fprintf(stderr, "bench-server-postgres: %s\n",
                     velmora::test_support::PostgresCluster::NotInstalled);
        return 1;
    }
    // Durable as a real service would be; only the memory is larger than
    // PostgreSQL's default.
    velmora::test_support::PostgresCluster cluster(
        {"shared_buffers=1GB", "max_connections=200", "max_wal_size=8GB"});
    if (!cluster.Running()) {
        std::fprintf(stderr, "bench-server-postgres: %s\n", cluster.Error().c_str());
        return 1;
    }
    std::string error;
    if (!cluster.MakeServiceDatabase("velmora", error)) {
        std::fprintf(stderr, "bench-server-postgres: %s\n", error.c_str());
        return 1;
    }
    velmora::test_support::TempDir folder("bench-server-postgres");
    const std::string file = folder.File("games.pgn");
    std::printf("bench-server-postgres: writing %llu distinct games made from real ones\n",
                static_cast<unsigned long long>(games));
    if (!velmora::bench::WriteDistinctGamesOfCount(file, games)) {
        std::fprintf(stderr, "bench-server-postgres: cannot write %s\n", file.c_str());
        return 1;
    }

    // The import, its progress on the terminal.
    const std::string binary = std::string(VELMORA_BINARY_DIR) + "/server/velmora-server";
    const std::string command =
        binary + " import --batch " + batch + " --postgres " +
        velmora::test_support::ShellQuote(cluster.Conninfo("velmora_import", "velmora")) + " " +
        velmora::test_support::ShellQuote(file);
    std::fflush(stdout);
    const auto importStart = Clock::now();
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "bench-server-postgres: the import failed\n");
        return 1;
    }
    const double importSeconds = Seconds(importStart);

    auto super =
        pg::Connection::Open(cluster.Conninfo(cluster.Superuser(), "velmora"), "bench", error);
    if (!super) {
        std::fprintf(stderr, "bench-server-postgres: %s\n", error.c_str());
        return 1;
    }
    const std::int64_t imported = Number(*super, "SELECT count(*) FROM velmora.games");
    const std::int64_t positions = Number(
        *super, "SELECT reltuples::bigint FROM pg_class WHERE oid = 'velmora.positions'::regclass");
    std::printf("database: %lld games, about %lld positions, %.1f MB of PGN\n",
                static_cast<long long>(imported), static_cast<long long>(positions),
                Mb(static_cast<std::int64_t>(std::filesystem::file_size(file))));
    std::printf("  %-38s %9.1f s   (%.0f games/s)\n", "import", importSeconds,
                imported / importSeconds);
    const struct {
        const char* name;
        const char* sql;
    } sizes[] = {
        {"database", "SELECT pg_database_size(current_database())"},
        {"games table", "SELECT pg_relation_size('velmora.games')"},
        {"header indexes (and the identity)", "SELECT pg_indexes_size('velmora.games')"},
        {"game texts (with TOAST)", "SELECT pg_total_relation_size('velmora.game_texts')"},
        {"positions table", "SELECT pg_relation_size('velmora.positions')"},
        {"position index", "SELECT pg_relation_size('velmora.positions_by_key')"},
    };
    for (const auto& s : sizes)
        std::printf("  %-38s %9.0f MB\n", s.name, Mb(Number(*super, s.sql)));

    const auto kinds = velmora::bench::RequestKinds();
    const std::vector<std::string> arguments = {
        "--postgres", cluster.Conninfo("velmora_service", "velmora"), "--connections", connections};
    bool failed = false;
    for (int processes = 1; processes <= 2; ++processes) {
        std::vector<std::unique_ptr<velmora::test_support::ServerProcess>> servers;
        std::vector<int> ports;
        for (int p = 0; p < processes; ++p) {
            servers.push_back(std::make_unique<velmora::test_support::ServerProcess>(
                arguments, folder / ("server" + std::to_string(processes) + "-" +
                                     std::to_string(p) + ".log")));
            if (!servers.back()->Listening()) {
                std::fprintf(stderr, "bench-server-postgres: the service did not start:\n%s",
                             servers.back()->Log().c_str());
                return 1;
            }
            ports.push_back(servers.back()->Port());
        }
        std::printf(
            "load: %d server process%s (%s connections each), %d keep-alive clients, %d s "
            "per kind (port",
            processes, processes > 1 ? "es" : "", connections.c_str(), clients, seconds);
        for (const int port : ports) std::printf(" %d", port);
        std::printf(")\n");
        velmora::bench::PrintLoadHeader();
        for (const auto& kind : kinds) {
            // The first asking of each kind, before a server has kept anything.
            const double first = velmora::bench::FirstRequest(ports.back(), kind);
            const auto f =
                velmora::bench::Load(ports, kind, clients, std::chrono::seconds(seconds));
            failed = !velmora::bench::PrintLoad(kind, first, f) || failed;
        }
        for (auto& server : servers) {
            if (failed) {
                const std::string log = server->Log();
                std::printf("  the end of a server's log:\n%s",
                            log.substr(log.size() > 3000 ? log.size() - 3000 : 0).c_str());
            }
            server->Stop();
        }
    }
    return failed ? 1 : 0;
}
