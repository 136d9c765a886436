// The number of set bits of a word. The shipped build targets every x86-64
// processor, which leaves std::popcount a call into the compiler's runtime
// library; the evaluation counts small square and file sets in every node, so
// without the processor's instruction the count is done in a few register
// operations here instead.
#pragma once

#include <bit>
#include <cstdint>

constexpr int BitCount(uint64_t x) {
#if defined(__POPCNT__)
    return std::popcount(x);
#else
    x = x - ((x >> 1) & 0x5555555555555555ull);
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((x * 0x0101010101010101ull) >> 56);
#endif
}

// Checked against the standard library's count when the engine is compiled.
static_assert(BitCount(0) == 0 && BitCount(~uint64_t{0}) == 64);
static_assert(BitCount(0x8000000000000001ull) == std::popcount(0x8000000000000001ull));
static_assert(BitCount(0x1FEull) == 8 && BitCount(0xAA55AA55AA55AA55ull) == 32);
