/*
 * Converts between the bytes a game keeps and the UTF-16 used for display. Decoding validates the
 * whole text first, and one malformed sequence switches all of it to Windows-1252, so the two
 * encodings are not mixed within a text. That fallback gives one character for each byte, so
 * decoding has no failure result. Encoding writes UTF-8 in every case.
 */
#include "game/text_codec.h"

#include <cstdint>

namespace velmora::game {

namespace {

// Windows-1252 0x80 ... 0x9F; the five unassigned bytes map to themselves.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Decodes one UTF-8 sequence at `i`; returns the code point or -1.
long DecodeUtf8At(std::string_view s, std::size_t& i) {
    // Plain char may be signed, which would make bytes from 0x80 up negative and break the range
    // tests below.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int length;
    long cp;
    // 0xC0 and 0xC1 could only start overlong forms, so leaving them out here spares length 2 a
    // check further down.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        cp = b0 & 0x07;
    } else {
        return -1;
    }
    if (i + static_cast<std::size_t>(length) > s.size()) return -1;
    for (int k = 1; k < length; ++k) {
        unsigned char b = byte(i + static_cast<std::size_t>(k));
        if ((b & 0xC0) != 0x80) return -1;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 through 0x82 to 0x20AC. The
        // index moves only after all checks, so a failure leaves it in place.
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values beyond U+10FFFF are not UTF-8.
    if ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return -1;
    i += static_cast<std::size_t>(length);
    return cp;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
    // The loop has no step of its own because DecodeUtf8At advances the index. Empty text counts
    // as valid.
    for (std::size_t i = 0; i < bytes.size();)
        if (DecodeUtf8At(bytes, i) < 0) return false;
    return true;
}

std::u16string DecodeGameText(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    // The bytes C3 A9 are valid and give U+00E9; a lone E9 is not, and reaches the same character
    // through the fallback.
    if (IsValidUtf8(bytes)) {
        for (std::size_t i = 0; i < bytes.size();) {
            long cp = DecodeUtf8At(bytes, i);
            if (cp >= 0x10000) {
                // Beyond U+FFFF a surrogate pair is needed: U+1F600 leaves 0xF600, which splits
                // into 0xD83D and 0xDE00.
                cp -= 0x10000;
                out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
                out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
            } else {
                out.push_back(static_cast<char16_t>(cp));
            }
        }
        return out;
    }
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        // From 0xA0 up, Windows-1252 bytes equal their Unicode code points, so the table covers
        // just the 32 below.
        out.push_back(b >= 0x80 && b < 0xA0 ? Cp1252High[b - 0x80] : static_cast<char16_t>(b));
    }
    return out;
}

std::string EncodeGameText(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // This reverses the split made in decoding: 0xD83D and 0xDE00 give 0x1F600. The extra
            // step then skips the low half.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;  // a lone surrogate has no UTF-8 form
        }
        // The size of the code point picks one to four bytes; U+FFFD, for example, becomes EF BF
        // BD.
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace velmora::game
