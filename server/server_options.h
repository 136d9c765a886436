// The command line of velmora-server.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "online/service_host.h"
#include "postgres_import.h"

namespace velmora::server {

// Holds what the service's command line can set, beside the help text and the two parsers. The
// initial values are the defaults: ParseServerOptions starts from them and overwrites only what
// the arguments name. ServerUsage repeats these defaults, and those of ImportOptions, as plain
// text, so a default changed in one place must be changed in the other.
struct ServerOptions {
    online::ServiceHost listen;  // default 127.0.0.1:8620
    // The command line allows 1 to 100000; the default itself does not pass through that check.
    std::size_t maxResults = 1000;
    std::string indexFolder;  // empty: each index beside its database
    // 0 cannot be given on the command line, where the range is 1 to 4096.
    unsigned threads = 0;     // workers answering requests; 0: 8 per core, at least 32
    // Set in whole seconds, 1 to 3600.
    std::chrono::seconds requestTime{10};
    // In the order given. May be empty only when `postgres` or `help` is set.
    std::vector<std::string> databases;
    // Kept apart from `conninfo`, since an empty string there is a valid choice and cannot mean
    // "not asked for".
    bool postgres = false;        // serve from PostgreSQL too
    std::string conninfo;         // its connection string (empty: the PG* variables)
    std::size_t connections = 8;  // to PostgreSQL, per process
    // When set, parsing stopped at that argument and the other fields may be incomplete.
    bool help = false;
};

// One literal joined from adjacent strings, so each line needs its own "\n".
inline constexpr const char* ServerUsage =
    "usage: velmora-server [--listen ADDR:PORT] [--max-results N] [--index-dir DIR]\n"
    "                      [--threads N] [--request-time SECONDS] DB.pgn...\n"
    "       velmora-server [options above] --postgres CONNINFO [--connections N]\n"
    "       velmora-server import --postgres CONNINFO [--batch N] [--threads N]\n"
    "                      [--service-role ROLE] FILE.pgn...\n"
    "\n"
    "Answers the online game search and opening tree of Velmora over HTTP from\n"
    "the PGN databases given (opened read-only), or from a PostgreSQL database.\n"
    "\n"
    "  --listen ADDR:PORT   where to listen (default 127.0.0.1:8620; port 0: any free one)\n"
    "  --max-results N      games a search answers at most, newest first (default 1000)\n"
    "  --index-dir DIR      keep the position indexes in DIR instead of beside the databases\n"
    "  --threads N          requests served at once (default: 8 per core, at least 32)\n"
    "  --request-time S     the longest a search or lookup may take (default 10)\n"
    "  --postgres CONNINFO  serve the games of this PostgreSQL database (a libpq connection\n"
    "                       string or URI; its role must only be able to read)\n"
    "  --connections N      connections to PostgreSQL this process keeps (default 8)\n"
    "\n"
    "Each database NAME.pgn gets a position index NAME.pgs (built on the first start and\n"
    "again whenever the database is newer or the index is damaged). SIGINT or SIGTERM\n"
    "stops the service.\n"
    "\n"
    "import adds the games of PGN files to a PostgreSQL database, making or updating its\n"
    "schema first. A game already there (the same text) is not added again, so an import\n"
    "that was stopped goes on where it stopped when run again.\n"
    "\n"
    "  --batch N            games per transaction (default 10000)\n"
    "  --threads N          threads reading the games (default: the cores, at most 8)\n"
    "  --service-role ROLE  the role the service connects as, given the right to read\n"
    "                       (default velmora_service; \"\" for none)\n";

// Nothing, with `error` set, for a mistake on the command line.
std::optional<ServerOptions> ParseServerOptions(const std::vector<std::string>& args,
                                                std::string& error);

// The arguments after "import"; `help` set for --help.
std::optional<ImportOptions> ParseImportOptions(const std::vector<std::string>& args, bool& help,
                                                std::string& error);

}  // namespace velmora::server
