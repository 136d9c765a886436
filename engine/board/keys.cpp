/*
 * Builds two tables of pseudo-random words at compile time from fixed seeds and hashes a board by
 * XORing the words picked by piece code and square. XOR makes the result independent of the scan
 * order, and a second XOR with the same word takes a piece out again.
 */
#include "board/keys.h"

#include <cstddef>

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
            // A zero word would leave a key unchanged, so it is drawn again. Squares start at 1,
            // which leaves word 0 of the row zero.
            uint32_t word = 0;
            while (word == 0) word = static_cast<uint32_t>(SplitMix(state) >> 16);
            table[row * kBoardBytes + s] = word;
        }
    }
    return table;
}
constexpr uint64_t kSeed1 = 0x56656c6d6f726131ull, kSeed2 = 0x56656c6d6f726132ull;

}  // namespace

constinit const std::array<uint32_t, 16 * kBoardBytes> Z1 = MakeKeyTable(kSeed1);
constinit const std::array<uint32_t, 16 * kBoardBytes> Z2 = MakeKeyTable(kSeed2);

namespace {

constexpr std::array<uint64_t, 16 * kBoardBytes> PairTables(
    const std::array<uint32_t, 16 * kBoardBytes>& low,
    const std::array<uint32_t, 16 * kBoardBytes>& high) {
    std::array<uint64_t, 16 * kBoardBytes> pairs{};
    for (std::size_t i = 0; i < pairs.size(); ++i) pairs[i] = low[i] | uint64_t{high[i]} << 32;
    return pairs;
}

}  // namespace

// Made from the seeds again because Z1 and Z2 are not constexpr, so a constant initializer cannot
// read their elements.
constinit const std::array<uint64_t, 16 * kBoardBytes> kKeyPairs =
    PairTables(MakeKeyTable(kSeed1), MakeKeyTable(kSeed2));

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
    // Without pawns the pair is 0 and 1, not two zeros.
    KeyPair k{0, 1};
    for (Square s = 1; s <= 64; ++s) {
        int p = board[s];
        if (KindOf(p) != kPawn) continue;
        k.key ^= Z1[p * kBoardBytes + s];
        k.lock ^= Z2[p * kBoardBytes + s];
    }
    return k;
}
