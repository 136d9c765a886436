// Reading the evaluation's constant tables. An index past either end takes the
// value at that end: counts such as the number of attackers or of pawns can in
// rare positions exceed what a table defines.
#pragma once

#include <cstddef>
#include <cstdint>

namespace eval {

template <size_t N>
constexpr int32_t Clamped(const int32_t (&table)[N], int index) {
    if (index < 0) return table[0];
    if (static_cast<size_t>(index) >= N) return table[N - 1];
    return table[index];
}

}  // namespace eval
