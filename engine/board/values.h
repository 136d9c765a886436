// Fixed per-piece weights indexed by piece code (both colours alike). Make and
// unmake keep the ply record's material, phase, signature and capture mask with
// them, and the evaluation reads the same tables.
#pragma once

#include <cstdint>

#include "board/types.h"

inline constexpr int32_t kMaterialValue[16] = {0, 10000, 100, 325, 0, 325, 541, 1055,
                                               0, 10000, 100, 325, 0, 325, 541, 1055};
inline constexpr int32_t kPhaseValue[16] = {0, 0, 0, 1, 0, 1, 3, 6, 0, 0, 0, 1, 0, 1, 3, 6};
// Bishops weigh 64 on a light square and 128 on a dark one; see SignatureValue.
inline constexpr uint32_t kSignatureValue[16] = {0, 0, 1, 16, 0, 128, 256, 1024,
                                                 0, 0, 1, 16, 0, 128, 256, 1024};
inline constexpr uint8_t kCaptureBit[16] = {0, 0, 0, 2, 0, 8, 32, 128, 0, 0, 0, 1, 0, 4, 16, 64};

constexpr uint32_t SignatureValue(int code, Square s) {
    if (KindOf(code) == kBishop) return IsDarkSquare(s) ? 128u : 64u;
    return kSignatureValue[code];
}
