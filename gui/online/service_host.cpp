/*
 * Splits an address given as text into host and port and checks both. ParseServiceHost strips the
 * optional scheme and slash, separates the port at a colon, and lets IsBracketedIpv6 or IsHostName
 * decide on the host; one failed check gives nothing rather than a partly filled result. Authority
 * joins the two parts again for use in a URL.
 */
#include "online/service_host.h"

#include <charconv>

namespace velmora::online {

namespace {

bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.';
}

bool IsHexOrColon(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' ||
           c == '.';
}

// Letters, digits, hyphens and dots in labels of 1 ... 63 characters, at
// most 253 in all; a label neither begins nor ends with a hyphen.
bool IsHostName(std::string_view name) {
    if (name.empty() || name.size() > 253) return false;
    std::size_t start = 0;
    // The loop also runs when start equals the size, so that a trailing dot yields an empty label:
    // "a." is refused, while "a" leaves the loop with start at 2.
    while (start <= name.size()) {
        const std::size_t dot = std::min(name.find('.', start), name.size());
        const std::string_view label = name.substr(start, dot - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        for (const char c : label)
            if (!IsNameChar(c) || c == '.') return false;
        start = dot + 1;
    }
    return true;
}

// Looks at brackets, length, character set and the presence of a colon; how the digits are grouped
// is not examined. The shortest text accepted has two characters inside, as in "[::]".
bool IsBracketedIpv6(std::string_view text) {
    if (text.size() < 4 || text.size() > 47 || text.front() != '[' || text.back() != ']')
        return false;
    const std::string_view inside = text.substr(1, text.size() - 2);
    if (inside.find(':') == std::string_view::npos) return false;
    for (const char c : inside)
        if (!IsHexOrColon(c)) return false;
    return true;
}

}  // namespace

std::string ServiceHost::Authority() const {
    return host + ":" + std::to_string(port);
}

std::optional<ServiceHost> ParseServiceHost(std::string_view text) {
    if (text.starts_with("http://")) text.remove_prefix(7);
    if (text.ends_with("/")) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;

    ServiceHost result;
    std::string_view host = text;
    std::string_view port;
    if (text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = text.substr(0, close + 1);
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return std::nullopt;
            port = rest.substr(1);
            // Further down an empty port means that none was given, so a colon with nothing after
            // it has to be refused here.
            if (port.empty()) return std::nullopt;
        }
        if (!IsBracketedIpv6(host)) return std::nullopt;
    } else {
        // The first colon splits, so an IPv6 address without brackets fails: "::1" leaves an empty
        // host.
        const std::size_t colon = text.find(':');
        if (colon != std::string_view::npos) {
            host = text.substr(0, colon);
            port = text.substr(colon + 1);
            if (port.empty()) return std::nullopt;
        }
        if (!IsHostName(host)) return std::nullopt;
    }
    if (!port.empty()) {
        unsigned value = 0;
        const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
        // from_chars stops at the first character that is no digit, so the end check catches "80x"
        // and "1:2". The range check lets the value fit the 16-bit port.
        if (error != std::errc() || end != port.data() + port.size() || value < 1 || value > 65535)
            return std::nullopt;
        for (const char c : port)
            if (c < '0' || c > '9') return std::nullopt;
        result.port = static_cast<std::uint16_t>(value);
    }
    result.host = std::string(host);
    return result;
}

ServiceHost DefaultServiceHost() {
    // Dereferenced without a test, so the constant must remain an address that ParseServiceHost
    // accepts.
    return *ParseServiceHost(protocol::DefaultServiceHost);
}

}  // namespace velmora::online
