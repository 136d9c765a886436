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
