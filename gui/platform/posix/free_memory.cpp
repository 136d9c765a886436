/*
 * Reads the system's available memory by scanning the meminfo text line by line for one key and
 * converting its value to bytes. An unreadable file, a missing key or a malformed value all end in
 * an empty result, never in a guessed number.
 */
#include "platform/posix/free_memory.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <string>

namespace velmora::platform {

std::optional<std::uint64_t> ParseMemAvailable(std::string_view meminfo) {
    constexpr std::string_view kKey = "MemAvailable:";
    std::size_t at = 0;
    while (at < meminfo.size()) {
        std::size_t end = meminfo.find('\n', at);
        if (end == std::string_view::npos) end = meminfo.size();
        std::string_view line = meminfo.substr(at, end - at);
        // Steps past the line end; after a last line without one this lies beyond the size and
        // ends the loop.
        at = end + 1;
        if (!line.starts_with(kKey)) continue;
        line.remove_prefix(kKey.size());
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        std::uint64_t value = 0;
        const auto [rest, error] = std::from_chars(line.data(), line.data() + line.size(), value);
        // Catches a value without digits and one too large for 64 bits.
        if (error != std::errc() || rest == line.data()) return std::nullopt;
        std::string_view unit(rest, static_cast<std::size_t>(line.data() + line.size() - rest));
        while (!unit.empty() && unit.front() == ' ') unit.remove_prefix(1);
        while (!unit.empty() && (unit.back() == ' ' || unit.back() == '\r')) unit.remove_suffix(1);
        // The kernel writes kB (meaning KiB); a bare number would be bytes.
        if (unit == "kB") {
            // Checked before multiplying, which would wrap: 2^54 kB is the first value refused. An
            // ordinary 123456 kB gives 126418944 bytes.
            if (value > UINT64_MAX / 1024) return std::nullopt;
            return value * 1024;
        }
        if (unit.empty()) return value;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> ProcMeminfo::AvailableBytes() const {
    std::ifstream in(file_, std::ios::binary);
    if (!in) return std::nullopt;
    // Read to the end of the stream, because files under /proc report a size of 0.
    std::string text(std::istreambuf_iterator<char>(in), {});
    return ParseMemAvailable(text);
}

const FreeMemory& SystemFreeMemory() {
    // Built on first use. Only the path is kept; each query opens the file again and so gives a
    // current figure.
    static const ProcMeminfo meminfo;
    return meminfo;
}

}  // namespace velmora::platform
