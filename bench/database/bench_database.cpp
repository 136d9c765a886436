// Times the database on a large PGN file made by repeating the real games of
// the test data until the wanted size: reading the file once (the physical
// limit), building its index, a local search, and opening the last game.
//
//   bench-database [--size-mb N] [--keep] [--file PATH]
//
// The file is written to the temporary folder and removed afterwards unless
// --keep is given; --file times an existing file instead.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "database/companion_files.h"
#include "database/game_database.h"
#include "database/game_io.h"
#include "support/generated_games.h"

namespace {

using Clock = std::chrono::steady_clock;
using velmora::database::GameDatabase;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Reads the whole file once in large blocks: the time any scan needs at least.
double ReadOnce(const std::string& path, std::uint64_t& bytes) {
    const auto start = Clock::now();
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return -1;
    std::vector<char> block(4 << 20);
    bytes = 0;
    for (ssize_t got; (got = ::read(fd, block.data(), block.size())) > 0;)
        bytes += static_cast<std::uint64_t>(got);
    ::close(fd);
    return Seconds(start);
}

void Row(const char* what, double seconds, double readSeconds) {
    std::printf("  %-34s %9.3f s   %6.2f x read-once\n", what, seconds,
                readSeconds > 0 ? seconds / readSeconds : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t sizeMb = 512;
    bool keep = false;
    std::string file;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--size-mb") && i + 1 < argc) {
            sizeMb = std::strtoull(argv[++i], nullptr, 10);
        } else if (!std::strcmp(argv[i], "--keep")) {
            keep = true;
        } else if (!std::strcmp(argv[i], "--file") && i + 1 < argc) {
            file = argv[++i];
            keep = true;
        } else {
            std::cerr << "usage: bench-database [--size-mb N] [--keep] [--file PATH]\n";
            return 2;
        }
    }
    if (file.empty()) {
        file = (std::filesystem::temp_directory_path() /
                ("bench-database-" + std::to_string(::getpid()) + ".pgn"))
                   .string();
        std::printf("bench-database: writing %llu MB of repeated real games to %s\n",
                    static_cast<unsigned long long>(sizeMb), file.c_str());
        if (!velmora::bench::WriteGamesOfSize(file, sizeMb << 20)) {
            std::cerr << "bench-database: cannot write " << file << "\n";
            return 1;
        }
    }
    auto cleanUp = [&] {
        if (keep) return;
        std::filesystem::remove(file);
        if (auto index = velmora::database::IndexPathFor(file)) std::filesystem::remove(*index);
    };

    std::uint64_t bytes = 0;
    ReadOnce(file, bytes);  // warm the page cache, so every figure below reads from memory
    const double readSeconds = ReadOnce(file, bytes);

    GameDatabase db;
    auto start = Clock::now();
    db.fileName = file;
    if (!db.UpdateIndex(true)) {
        std::cerr << "bench-database: " << velmora::database::DatabaseErrorText(db.LastError())
                  << "\n";
        cleanUp();
        return 1;
    }
    const double indexSeconds = Seconds(start);

    start = Clock::now();
    GameDatabase reopened;
    reopened.OpenDatabase(file);
    const double reopenSeconds = Seconds(start);

    db.searchFilter.white = "Capablanca";
    db.searchFilter.ignoreColors = 1;
    db.searchFilter.blackWins = 1;
    start = Clock::now();
    const std::size_t found = velmora::database::RunLocalSearch(db);
    const double searchSeconds = Seconds(start);

    velmora::game::ChessGame game;
    start = Clock::now();
    GameDatabase last;
    last.OpenDatabase(file);
    const auto loaded = velmora::database::LoadGame(last, game, last.NumberOfGames());
    const double lastSeconds = Seconds(start);

    std::printf("file: %s, %.1f MB, %d games\n", file.c_str(), bytes / 1048576.0,
                db.NumberOfGames());
    std::printf("  %-34s %9.3f s   (%.0f MB/s)\n", "read the file once", readSeconds,
                bytes / 1048576.0 / readSeconds);
    Row("build the index", indexSeconds, readSeconds);
    Row("open with its index file", reopenSeconds, readSeconds);
    std::printf("  %-34s %9.3f s   %6.2f x read-once   (%zu games found)\n",
                "search (Capablanca, 0-1)", searchSeconds, searchSeconds / readSeconds, found);
    std::printf("  %-34s %9.3f s   %6.4f x read-once   (%s)\n", "open and load the last game",
                lastSeconds, lastSeconds / readSeconds, loaded.ok ? "read" : "not read");
    cleanUp();
    return loaded.found ? 0 : 1;
}
