#include "board/keys.h"

namespace {

constexpr uint64_t SplitMix(uint64_t& state) {
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// Fixed seeds: books and learning files are keyed with exactly these words.
constexpr std::array<uint32_t, 16 * kBoardBytes> MakeKeyTable(uint64_t seed) {
    std::array<uint32_t, 16 * kBoardBytes> table{};
    uint64_t state = seed;
    for (int row = 0; row < 16; ++row) {
        for (int s = 1; s < kBoardBytes; ++s) {
            uint32_t word = 0;
            while (word == 0) word = static_cast<uint32_t>(SplitMix(state) >> 16);
            table[row * kBoardBytes + s] = word;
        }
    }
    return table;
}

}  // namespace

constinit const std::array<uint32_t, 16 * kBoardBytes> Z1 = MakeKeyTable(0x56656c6d6f726131ull);
constinit const std::array<uint32_t, 16 * kBoardBytes> Z2 = MakeKeyTable(0x56656c6d6f726132ull);

KeyPair ComputeKeys(const uint8_t board[kBoardBytes]) {
    KeyPair k{0, 0};
    for (Square s = 1; s <= 64; ++s) {
        int p = board[s];
        if (!p) continue;
        k.key ^= Z1[p * kBoardBytes + s];
        k.lock ^= Z2[p * kBoardBytes + s];
    }
    return k;
}

KeyPair ComputePawnKeys(const uint8_t board[kBoardBytes]) {
    KeyPair k{0, 1};
    for (Square s = 1; s <= 64; ++s) {
        int p = board[s];
        if (KindOf(p) != kPawn) continue;
        k.key ^= Z1[p * kBoardBytes + s];
        k.lock ^= Z2[p * kBoardBytes + s];
    }
    return k;
}
