#include "server_options.h"

#include <charconv>

namespace velmora::server {

namespace {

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
        if (a == "--help" || a == "-h") {
            options.help = true;
            return options;
        }
        if (!a.starts_with("--")) {
            options.databases.push_back(a);
            continue;
        }
        if (i + 1 >= args.size()) {
            error = a + " needs a value";
            return std::nullopt;
        }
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
        } else {
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    if (options.databases.empty()) {
        error = "no database given";
        return std::nullopt;
    }
    return options;
}

}  // namespace velmora::server
