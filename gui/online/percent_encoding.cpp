/*
 * Converts between raw bytes and percent-encoded URL text, one byte at a time and without regard
 * to character sets.
 */
#include "online/percent_encoding.h"

namespace velmora::online {

namespace {

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string PercentEncode(std::string_view bytes) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        // Plain char may be signed; without the cast a byte such as 0xC3 could give a negative
        // index into Digits. As unsigned it becomes "%C3".
        const auto u = static_cast<unsigned char>(c);
        if (IsUnreserved(u)) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(Digits[u >> 4]);
            out.push_back(Digits[u & 15]);
        }
    }
    return out;
}

std::optional<std::string> PercentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // Both digits must exist before they are read: "%4" at the end yields nothing.
        if (text.size() - i < 3) return std::nullopt;
        const int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out.push_back(static_cast<char>(high * 16 + low));
        // Skips the digits, so decoded output is not decoded again: "%2541" gives "%41".
        i += 2;
    }
    return out;
}

}  // namespace velmora::online
