// The squares of the board that hold one piece code, as a bit set (bit s - 1
// for square s): four vector compares instead of a loop with a test on every
// square.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "board/types.h"

inline uint64_t SquaresHolding(const uint8_t board[kBoardBytes], int code) {
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(code));
    uint64_t set = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(board + 1 + 16 * i));
        const uint32_t hits =
            static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
        set |= static_cast<uint64_t>(hits) << (16 * i);
    }
    return set;
#else
    uint64_t set = 0;
    for (Square s = 1; s <= 64; ++s) set |= static_cast<uint64_t>(board[s] == code) << (s - 1);
    return set;
#endif
}
