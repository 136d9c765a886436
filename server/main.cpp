// velmora-server: the online game search and opening tree of Velmora over
// HTTP, from PGN databases opened read-only or from PostgreSQL; and
// `velmora-server import`, which fills the PostgreSQL database.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <mutex>
#include <thread>

#include "http_server.h"
#include "pgn_game_store.h"
#include "position_index.h"
#ifdef VELMORA_WITH_POSTGRES
#include "postgres_game_store.h"
#include "postgres_import.h"
#endif
#include "server_options.h"
#include "service.h"

namespace {

using namespace velmora::server;

// Held while a line is written, so that lines from different threads do not mix.
std::mutex logMutex;

void Log(std::string_view line) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);  // workers log at once: no shared buffer
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::lock_guard<std::mutex> lock(logMutex);
    // The view need not end in a zero byte, so its length is passed along with the pointer.
    std::fprintf(stderr, "%s velmora-server: %.*s\n", stamp, static_cast<int>(line.size()),
                 line.data());
    std::fflush(stderr);
}

std::string Megabytes(std::uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", bytes / 1048576.0);
    return text;
}

// Opens one PGN file together with its position index, which is read or built as needed, and logs
// how that went and how long it took. Returns null, with the reason logged, when there is no index
// or the file cannot be opened.
std::unique_ptr<PgnGameStore> OpenDatabase(const std::string& path, const ServerOptions& options) {
    const auto start = std::chrono::steady_clock::now();
    const std::string indexPath = IndexPathOf(path, options.indexFolder);
    IndexBuildOptions build;
    build.log = Log;
    IndexOpening opening = OpenOrBuildIndex(path, indexPath, build);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!opening.index) {
        Log(path + ": " + opening.note);
        return nullptr;
    }
    const PositionIndex& index = *opening.index;
    char took[32];
    std::snprintf(took, sizeof took, "%.1f s", seconds);
    std::string how;
    switch (opening.outcome) {
        case IndexOutcome::Reused:
            how = "index " + indexPath + " read";
            break;
        case IndexOutcome::Built:
            how = "index " + indexPath + " built (" + opening.note + ")";
            break;
        default:
            how = "index built in memory only (" + opening.note + ")";
            break;
    }
    // Logged before the index is moved into the store below, while `index` still refers to what
    // `opening` holds.
    Log(path + ": " + std::to_string(index.GameCount()) + " games, " +
        std::to_string(index.EntryCount()) + " positions, " + Megabytes(index.FileSize()) + "; " +
        how + " in " + took);
    auto store = std::make_unique<PgnGameStore>(path, std::move(opening.index));
    if (!store->IsOpen()) {
        Log(path + ": cannot be opened for reading");
        return nullptr;
    }
    return store;
}

std::atomic<bool> importStopped{false};
static_assert(std::atomic<bool>::is_always_lock_free);  // set from a signal handler

// Sets a flag and nothing else, because a signal handler may not take locks or write the log; the
// import gets the flag and ends in its own time.
void StopImport(int) {
    importStopped = true;
}

int Import(const std::vector<std::string>& args) {
    std::string error;
    bool help = false;
    const auto options = ParseImportOptions(args, help, error);
    // Looked at before the options, so that asking for help prints the usage and returns 0 whether
    // or not options came back with it.
    if (help) {
        std::cout << ServerUsage;
        return 0;
    }
    if (!options) {
        std::cerr << "velmora-server import: " << error << "\n" << ServerUsage;
        return 2;
    }
#ifndef VELMORA_WITH_POSTGRES
    std::cerr << "velmora-server import: this velmora-server was built without PostgreSQL\n";
    return 1;
#else
    // The first SIGINT or SIGTERM ends the import after rolling back the
    // batch under way; a second one ends it at once (the database rolls it
    // back all the same).
    struct sigaction stop {};
    stop.sa_handler = StopImport;
    // The handler is removed as it is first called, which brings back the default action: the same
    // signal sent again ends the process.
    stop.sa_flags = SA_RESETHAND;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);
    // Writing to a connection the other side has closed then fails with an error instead of ending
    // the process.
    signal(SIGPIPE, SIG_IGN);
    const auto log = [](const std::string& line) { Log("import: " + line); };
    switch (RunImport(*options, log, importStopped)) {
        case ImportOutcome::Done:
            return 0;
        case ImportOutcome::Interrupted:
            // 128 + 2, the shell's way of showing an end by SIGINT; an import stopped by SIGTERM
            // returns it too.
            return 130;
        default:
            return 1;
    }
#endif
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "import")
        return Import(std::vector<std::string>(argv + 2, argv + argc));
    std::string error;
    const auto options = ParseServerOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "velmora-server: " << error << "\n" << ServerUsage;
        return 2;
    }
    if (options->help) {
        std::cout << ServerUsage;
        return 0;
    }
    // Every thread leaves SIGINT and SIGTERM to the one that waits for them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Has to come before any thread is started, since threads inherit the mask of the one that
    // creates them. sigwait below also needs the signals blocked; otherwise their default action
    // would end the process.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    std::vector<std::unique_ptr<GameStore>> stores;
    if (options->postgres) {
#ifndef VELMORA_WITH_POSTGRES
        Log("this velmora-server was built without PostgreSQL");
        return 1;
#else
        PostgresStoreOptions postgres;
        postgres.connections = options->connections;
        postgres.textTime = options->requestTime;
        postgres.log = Log;
        std::string description, why;
        auto store = PostgresGameStore::Open(options->conninfo, postgres, description, why);
        if (!store) {
            Log("PostgreSQL: " + why);
            return 1;
        }
        Log("PostgreSQL: " + description + ", " + std::to_string(options->connections) +
            " connections at most");
        stores.push_back(std::move(store));
#endif
    }
    for (const std::string& path : options->databases) {
        auto store = OpenDatabase(path, *options);
        // One database that cannot be opened ends the start: the service does not run with only
        // some of the files it was given.
        if (!store) return 1;
        stores.push_back(std::move(store));
    }
    ServiceOptions serviceOptions;
    serviceOptions.maxResults = options->maxResults;
    serviceOptions.requestTime = options->requestTime;
    // Declared before `http`, whose handler holds a reference to it, and so destroyed after it.
    const Service service(std::move(stores), serviceOptions);

    ProtocolHttpServer http;
    // hardware_concurrency may return 0 when the number is not known.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // A connection keeps its worker while it is kept alive, even when idle, so there are many more
    // workers than cores: 32 for up to 4 cores, 64 for 8.
    const unsigned workers = options->threads ? options->threads : std::max(32u, 8 * cores);
    // The server takes ownership of the pool and deletes it when listening ends.
    http.new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
    http.set_read_timeout(5, 0);
    http.set_write_timeout(5, 0);
    http.set_keep_alive_timeout(5);
    http.set_keep_alive_max_count(32);
    http.set_payload_max_length(1024);
    http.set_tcp_nodelay(true);  // answers go out in two writes: no waiting for an ack
    http.SetRequestDeadline(std::chrono::seconds(60));
    http.SetAccessLog([](const AccessRecord& r) {
        // Longer lines are cut by snprintf to fit. Only the length of the target is logged, not
        // its text.
        char line[128];
        std::snprintf(line, sizeof line, "%s %zu %d %.2f ms", r.method.c_str(), r.targetLength,
                      r.status, r.time.count() / 1000.0);
        Log(line);
    });
    // Every GET comes here whatever its path; the service gets the target as it was sent, not the
    // path and parameters parsed from the rewritten line.
    http.Get(".*", [&service](const httplib::Request& request, httplib::Response& response) {
        Reply reply = service.Handle(request.target);
        response.status = reply.status;
        response.set_content(std::move(reply.body), "text/plain; charset=utf-8");
    });

    std::string host = options->listen.host;
    // An IPv6 address is written in brackets to set it apart from the port, but the socket
    // functions want it bare: "[::1]" becomes "::1".
    if (host.size() > 2 && host.front() == '[') host = host.substr(1, host.size() - 2);
    int port = options->listen.port;
    if (port == 0) {
        // For port 0 the system picks a free port, and the log line below tells which.
        port = http.bind_to_any_port(host);
        if (port < 0) {
            Log("cannot listen on " + options->listen.host);
            return 1;
        }
    } else if (!http.bind_to_port(host, port)) {
        Log("cannot listen on " + options->listen.Authority());
        return 1;
    }
    Log("listening on " + options->listen.host + ":" + std::to_string(port) + " with " +
        std::to_string(workers) + " workers");

    // Waits in an ordinary thread, where logging and stopping the server are allowed, as they
    // would not be in a signal handler.
    std::thread waiter([&http, &stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        Log(signal == SIGINT ? "interrupted, stopping" : "stopping");
        http.stop();
    });
    const bool listened = http.listen_after_bind();
    // If listening failed by itself, no signal has come and the join below would wait for ever.
    // The signal is blocked, so it reaches sigwait and does not end the process.
    if (http.is_running() || !listened) ::kill(::getpid(), SIGTERM);  // wake the waiter
    waiter.join();
    Log("stopped");
    return listened ? 0 : 1;
}
