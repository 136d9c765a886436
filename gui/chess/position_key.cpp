// The 32-bit position key: the mix step of Bob Jenkins' lookup2 hash over the
// 64 cells, plus one constant per side-to-move and castling condition.
#include <cstdint>

#include "chess/gui_position.h"

namespace velmora::chess {

namespace {

constexpr std::uint32_t GoldenRatio = 0x9E3779B9u;

constexpr void Mix(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c) {
    a -= b;
    a -= c;
    a ^= (c >> 13);
    b -= c;
    b -= a;
    b ^= (a << 8);
    c -= a;
    c -= b;
    c ^= (b >> 13);
    a -= b;
    a -= c;
    a ^= (c >> 12);
    b -= c;
    b -= a;
    b ^= (a << 16);
    c -= a;
    c -= b;
    c ^= (b >> 5);
    a -= b;
    a -= c;
    a ^= (c >> 3);
    b -= c;
    b -= a;
    b ^= (a << 10);
    c -= a;
    c -= b;
    c ^= (b >> 15);
}

constexpr std::uint32_t BoardHash(const std::uint32_t* k) {
    std::uint32_t a = k[0] + GoldenRatio, b = k[1] + GoldenRatio, c = k[2];
    Mix(a, b, c);
    a += k[3];
    b += k[4];
    c += k[5];
    Mix(a, b, c);
    c += 8;
    b += k[6];
    a += k[7];
    Mix(a, b, c);
    return c;
}

constexpr std::uint32_t WhiteToMoveKey = 0x06859AC8u;
constexpr std::uint32_t WhiteShortKey = 0x37A5F0B6u;
constexpr std::uint32_t WhiteLongKey = 0x3E0FF949u;
constexpr std::uint32_t BlackShortKey = 0xD6EBD9F6u;
constexpr std::uint32_t BlackLongKey = 0x6B46314Au;

}  // namespace

std::uint32_t GuiPosition::PositionKey() const {
    // Little-endian words of the cells' low bytes, a1 first, whatever the host order.
    std::uint32_t words[16] = {};
    int index = 0;
    for (Square s = 0; s < BoardCells; ++s) {
        if (!OnBoard(s)) continue;
        const auto byte = static_cast<std::uint32_t>(squares[s]) & 0xFFu;
        words[index / 4] |= byte << (8 * (index % 4));
        ++index;
    }
    std::uint32_t result = BoardHash(words) ^ BoardHash(words + 8);
    if (whiteToMove) result ^= WhiteToMoveKey;
    if (state & WhiteShortCastle) result ^= WhiteShortKey;
    if (state & WhiteLongCastle) result ^= WhiteLongKey;
    if (state & BlackShortCastle) result ^= BlackShortKey;
    if (state & BlackLongCastle) result ^= BlackLongKey;
    return result;
}

}  // namespace velmora::chess
