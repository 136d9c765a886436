/*
 * Turns the arguments of the service and of the import into option structs, or into an error text.
 * Both parsers go from left to right: a word without "--" is a file, and an option takes the next
 * argument as its value. A repeated option replaces the earlier value. What depends on the whole
 * line, such as a missing database, is checked after the loop, which a help request never reaches.
 */
#include "server_options.h"

#include <charconv>

namespace velmora::server {

namespace {

// from_chars stops at the first character that is no digit, so "10x" fails on ptr == end; a sign,
// a leading blank or an overflow fails too. A number out of range has already been written to
// `value`, so callers may use it only after true.
bool Number(const std::string& text, unsigned long long low, unsigned long long high,
            unsigned long long& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && ptr == end && value >= low && value <= high;
}

}  // namespace

std::optional<ServerOptions> ParseServerOptions(const std::vector<std::string>& args,
                                                std::string& error) {
    ServerOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Help returns at once: a mistake before it is still reported, anything after it is not
        // read. The options may then hold no database, so the caller must look at `help` first.
        if (a == "--help" || a == "-h") {
            options.help = true;
            return options;
        }
        // Only "--" marks an option, so "-x" is taken as a file name.
        if (!a.starts_with("--")) {
            options.databases.push_back(a);
            continue;
        }
        if (i + 1 >= args.size()) {
            error = a + " needs a value";
            return std::nullopt;
        }
        // The value is taken whatever it looks like: "--index-dir --threads" makes "--threads" the
        // folder. Advancing i here keeps the value from being read as a database.
        const std::string& value = args[++i];
        unsigned long long n = 0;
        if (a == "--listen") {
            // Port 0 asks for any free port (the tests use it).
            std::string text = value;
            bool anyPort = false;
            if (text.ends_with(":0")) {
                anyPort = true;
                text.resize(text.size() - 2);
            }
            const auto host = online::ParseServiceHost(text);
            if (!host) {
                error = "--listen takes ADDR:PORT: " + value;
                return std::nullopt;
            }
            options.listen = *host;
            if (anyPort) options.listen.port = 0;
        } else if (a == "--max-results") {
            if (!Number(value, 1, 100000, n)) {
                error = "--max-results takes 1 ... 100000";
                return std::nullopt;
            }
            options.maxResults = n;
        } else if (a == "--index-dir") {
            options.indexFolder = value;
        } else if (a == "--threads") {
            if (!Number(value, 1, 4096, n)) {
                error = "--threads takes 1 ... 4096";
                return std::nullopt;
            }
            options.threads = static_cast<unsigned>(n);
        } else if (a == "--request-time") {
            if (!Number(value, 1, 3600, n)) {
                error = "--request-time takes 1 ... 3600 seconds";
                return std::nullopt;
            }
            options.requestTime = std::chrono::seconds(n);
        } else if (a == "--postgres") {
            options.postgres = true;
            options.conninfo = value;
        } else if (a == "--connections") {
            if (!Number(value, 1, 1000, n)) {
                error = "--connections takes 1 ... 1000";
                return std::nullopt;
            }
            options.connections = n;
        } else {
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    // The flag is tested and not the string, because an empty CONNINFO is a valid value.
    if (options.databases.empty() && !options.postgres) {
        error = "no database given";
        return std::nullopt;
    }
    return options;
}

// `help` is cleared first, so the caller's old value does not matter. When it comes back true the
// options are unchecked and may lack files and connection.
std::optional<ImportOptions> ParseImportOptions(const std::vector<std::string>& args, bool& help,
                                                std::string& error) {
    ImportOptions options;
    bool postgres = false;
    help = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            help = true;
            return options;
        }
        if (!a.starts_with("--")) {
            options.files.push_back(a);
            continue;
        }
        if (i + 1 >= args.size()) {
            error = a + " needs a value";
            return std::nullopt;
        }
        const std::string& value = args[++i];
        unsigned long long n = 0;
        if (a == "--postgres") {
            postgres = true;
            options.conninfo = value;
        } else if (a == "--batch") {
            if (!Number(value, 1, 1000000, n)) {
                error = "--batch takes 1 ... 1000000";
                return std::nullopt;
            }
            options.batchGames = n;
        } else if (a == "--threads") {
            // The lower bound is 1, so the automatic choice (0) is reached only by leaving the
            // option out.
            if (!Number(value, 1, 256, n)) {
                error = "--threads takes 1 ... 256";
                return std::nullopt;
            }
            options.threads = static_cast<unsigned>(n);
        } else if (a == "--service-role") {
            options.serviceRole = value;
        } else {
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    if (!postgres) {
        error = "import needs --postgres CONNINFO";
        return std::nullopt;
    }
    if (options.files.empty()) {
        error = "no PGN file given";
        return std::nullopt;
    }
    return options;
}

}  // namespace velmora::server
