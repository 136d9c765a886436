/*
 * Converts between 16-bit and 8-bit strings one unit at a time, without any encoding.
 */
#include "chess/text_narrowing.h"

namespace velmora::chess {

std::string NarrowText(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char16_t unit : text) out.push_back(static_cast<char>(unit & 0xFF));
    return out;
}

std::u16string WidenText(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    // Through unsigned char, 0xE9 widens to 0x00E9 and not to 0xFFE9.
    for (char c : text) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace velmora::chess
