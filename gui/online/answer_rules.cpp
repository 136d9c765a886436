/*
 * Decides which part of a service answer counts, working on bytes in memory and ignoring ASCII
 * case whatever the locale.
 */
#include "online/answer_rules.h"

#include <algorithm>

namespace velmora::online {

namespace {

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
}

}  // namespace

void DropHtmlFirstLine(std::string& chunk) {
    if (chunk.size() <= 6 || !EqualNoCase(std::string_view(chunk).substr(0, 6), "<HTML>")) return;
    // A line feed in the very last byte is not considered, so a drop never empties the chunk.
    // Without a match the chunk stays whole.
    for (std::size_t i = 5; i + 1 < chunk.size(); ++i) {
        if (chunk[i] == '\n') {
            chunk.erase(0, i + 1);
            return;
        }
    }
}

std::optional<std::uint64_t> FindEndMarker(std::string_view tail, std::uint64_t answerSize,
                                           std::string_view marker, std::uint64_t searchBytes) {
    if (marker.empty() || answerSize < marker.size()) return std::nullopt;
    // Positions count from the start of the answer. With 1000 bytes, a 100-byte tail and a 5-byte
    // marker, the search runs from 995 down to 900, or 95 down to 0 within the tail.
    const std::uint64_t tailStart = answerSize - tail.size();
    const std::uint64_t lowest = answerSize > searchBytes ? answerSize - searchBytes : 0;
    for (std::uint64_t start = answerSize - marker.size();; --start) {
        if (start < lowest || start < tailStart) break;
        if (EqualNoCase(tail.substr(start - tailStart, marker.size()), marker)) return start;
        // The position is unsigned, so stepping below 0 would wrap around.
        if (start == 0) break;
    }
    return std::nullopt;
}

}  // namespace velmora::online
