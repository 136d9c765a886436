/*
 * Derives three letters from a filter text by running three 32-bit accumulators over its
 * characters, with sums wrapping around.
 */
#include "online/check_code.h"

#include <bit>
#include <cstdint>

#include "online/online_protocol.h"

namespace velmora::online {

namespace {

bool IsAsciiLetter(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

std::uint32_t RotateBy(std::uint32_t value, std::uint32_t selector) {
    // The low four bits select the entry, so the table is read at 0 to 15.
    return std::rotr(value, protocol::Rotation[selector & 15]);
}

char Letter(std::uint32_t accumulator) {
    // All four bytes are folded into one so that each can affect the letter; 255 leaves 21, giving
    // 'v'.
    const std::uint32_t folded =
        (accumulator ^ (accumulator >> 8) ^ (accumulator >> 16) ^ (accumulator >> 24)) & 0xFF;
    return static_cast<char>('a' + folded % 26);
}

}  // namespace

std::string RequestCheckCode(std::u16string_view filterText) {
    using namespace protocol;
    std::uint32_t a0 = CheckStart[0], a1 = CheckStart[1], a2 = CheckStart[2];
    for (std::size_t index = 0; index < filterText.size(); ++index) {
        const char16_t c = filterText[index];
        const auto i = static_cast<std::uint32_t>(index);
        if (IsAsciiLetter(c)) {
            // The order matters: this rotation uses the a2 of the previous step, while the next
            // two use values just updated.
            a0 = RotateBy(a0 + c * LetterFactor[0] + i * IndexFactor[0], a2);
            a1 = RotateBy(a1 + c * LetterFactor[1] + i * IndexFactor[1], a0);
            a2 = RotateBy(a2 + c * LetterFactor[2], a1);
        } else {
            // Other characters count by position, not by value.
            a0 += (i + 1) * Step[0];
            a1 += (i + 1) * Step[1];
            a2 += (i + 1) * Step[2];
        }
    }
    return {Letter(a0), Letter(a1), Letter(a2)};
}

}  // namespace velmora::online
