// `velmora-server import`: PGN files into the PostgreSQL database the
// service serves from. The schema is brought to this program's version
// first; then each file's games go in, in file order, in batches: each batch
// is one transaction of COPY statements (games, texts, positions), so an
// import stopped at any moment leaves whole batches only. A game already in
// the database (same text, by its SHA-256) is left out, so running the same
// import again goes on where it stopped and adds nothing twice.
//
// Into an empty database (or one whose indexes an interrupted import left
// dropped) the games are loaded without the secondary indexes, which are
// built once at the end: much faster than keeping them up to date row by
// row. Into a database that has games the indexes are kept.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace velmora::server {

struct ImportOptions {
    std::string conninfo;
    std::vector<std::string> files;
    std::size_t batchGames = 10000;
    unsigned threads = 0;  // reading the games: 0 as many as the machine has, at most 8
    // Given the right to read the tables (empty: no one).
    std::string serviceRole = "velmora_service";
};

enum class ImportOutcome { Done, Failed, Interrupted };

// `log` gets progress and the summary; `stop`, once set (by SIGINT, say),
// ends the import at the next game or block of rows, the batch under way
// rolled back.
ImportOutcome RunImport(const ImportOptions& options,
                        const std::function<void(const std::string&)>& log,
                        const std::atomic<bool>& stop);

}  // namespace velmora::server
