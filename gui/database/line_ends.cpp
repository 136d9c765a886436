/*
 * Finds and rewrites line ends byte by byte, counting CR LF as a single line end and a lone CR or
 * LF as one too.
 */
#include "database/line_ends.h"

namespace velmora::database {

std::string_view DetectLineEnd(std::string_view bytes, std::string_view fallback) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') return "\n";
        if (bytes[i] == '\r') {
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') return "\r\n";
            // A CR at the very end may still be followed by LF in the file.
            if (i + 1 == bytes.size()) return fallback;
            return "\r";
        }
    }
    return fallback;
}

std::string WithLineEnds(std::string_view text, std::string_view lineEnd) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The CR of a CR LF pair is dropped and the LF after it writes the line end, so "a\r\nb"
        // gets one `lineEnd`, not two.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (c == '\n' || c == '\r') {
            out += lineEnd;
        } else {
            out += c;
        }
    }
    return out;
}

bool EndsWithLineEnd(std::string_view bytes) {
    return bytes.empty() || bytes.back() == '\n' || bytes.back() == '\r';
}

}  // namespace velmora::database
