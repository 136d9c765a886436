// Base piece-square tables from White's side. Each table is written as it is
// read on a diagram: rank 8 first, files a to h, so the numbers can be checked
// against the board at a glance. BaseTableAt() turns a square number (a1 = 1)
// into the right entry.
#pragma once

#include <array>
#include <cstdint>

namespace eval {

using DiagramTable = std::array<int32_t, 64>;

// Square 1..64 (a1 = 1) to the index of a rank-8-first diagram.
constexpr int DiagramIndex(int square) {
    // Squares start at 1, so 1 comes off before the split; file runs from 0 to 7 too.
    const int file = (square - 1) % 8;
    const int rank = (square - 1) / 8;  // 0 = rank 1
    // The rank is turned over because the diagram starts at rank 8. Square 29 (e4) has file 4 and
    // rank 3, which gives 4 * 8 + 4 = 36; a1 gives 56 and h8 gives 7.
    return (7 - rank) * 8 + file;
}

// The square must be 1..64. Square 0 would give index 55, the h2 entry, and go unnoticed.
constexpr int32_t BaseTableAt(const DiagramTable& table, int square) {
    return table[DiagramIndex(square)];
}

// clang-format off
inline constexpr DiagramTable kKingMiddlegame = {
  -70, -70, -70, -70, -70, -70, -70, -70,
  -60, -60, -60, -60, -60, -60, -60, -60,
  -50, -50, -50, -50, -50, -50, -50, -50,
  -36, -36, -36, -36, -36, -36, -36, -36,
  -36, -36, -36, -36, -36, -36, -36, -36,
  -32, -32, -32, -32, -32, -32, -32, -32,
  -13, -13, -13, -18, -18, -13, -13, -13,
   -6,  -1,  -2, -11, -11,  -6,   2,  -5,
};

// Every entry but g1 and h1 is lower than in kKingMiddlegame, so a king in the open costs more:
// going from e1 to g1 gains 22 here and 13 there.
inline constexpr DiagramTable kKingMiddlegameVariant = {
  -90, -90, -90, -90, -90, -90, -90, -90,
  -90, -90, -90, -90, -90, -90, -90, -90,
  -80, -80, -80, -80, -80, -80, -80, -80,
  -72, -72, -72, -72, -72, -72, -72, -72,
  -62, -62, -62, -62, -62, -62, -62, -62,
  -54, -54, -54, -54, -54, -54, -54, -54,
  -24, -24, -24, -36, -36, -24, -24, -24,
  -12,  -3,  -4, -20, -20, -13,   2,  -5,
};

// Highest on d2 and e2 with 16 and lower further up the board, so the king is drawn to the centre
// but kept near its own side.
inline constexpr DiagramTable kKingTransition = {
    0,   0,   0,   0,   0,   0,   0,   0,
    2,   2,   2,   2,   2,   2,   2,   2,
    2,   5,   5,   5,   5,   5,   5,   2,
    2,   5,   5,   5,   5,   5,   5,   2,
    2,   5,   7,   7,   7,   7,   5,   2,
    2,   5,   7,  14,  14,   7,   5,   2,
    0,   5,   9,  16,  16,   9,   5,   0,
   -8,   0,   6,   8,   8,   6,   0,  -8,
};

// Peaks at 36 on d5, e5, d6 and e6. The two ends differ, with 15 on d8 and -2 on d1, so the
// direction of the ranks matters.
inline constexpr DiagramTable kKingEndgame = {
   -5,   6,  12,  15,  15,  12,   6,  -5,
    3,  12,  20,  24,  24,  20,  12,   3,
    9,  18,  27,  36,  36,  27,  18,   9,
    9,  19,  27,  36,  36,  27,  19,   9,
    9,  13,  21,  27,  27,  21,  13,   9,
   -3,   4,  11,  17,  17,  11,   4,  -3,
   -5,  -2,   4,  11,  11,   4,  -2,  -5,
  -15,  -5,  -3,  -2,  -2,  -3,  -5, -15,
};

// Symmetrical by ranks and by files, so it reads the same for both colours. A king driven from d4
// to a corner falls from 42 to -30.
inline constexpr DiagramTable kBareKing = {
  -30, -22, -14,  -6,  -6, -14, -22, -30,
  -22,   2,  10,  18,  18,  10,   2, -22,
  -14,  10,  26,  34,  34,  26,  10, -14,
   -6,  18,  34,  42,  42,  34,  18,  -6,
   -6,  18,  34,  42,  42,  34,  18,  -6,
  -14,  10,  26,  34,  34,  26,  10, -14,
  -22,   2,  10,  18,  18,  10,   2, -22,
  -30, -22, -14,  -6,  -6, -14, -22, -30,
};

// Drives a lone king into the dark corners a1 and h8.
inline constexpr DiagramTable kBareKingVersusBishopKnight = {
   -48,  -52,  -64,  -76,  -88, -100, -112, -124,
   -56,  -46,  -56,  -68,  -80,  -92, -104, -112,
   -64,  -56,  -44,  -52,  -56,  -64,  -92, -100,
   -76,  -68,  -52,  -40,  -40,  -56,  -80,  -88,
   -88,  -80,  -56,  -40,  -40,  -52,  -68,  -76,
  -100,  -92,  -64,  -56,  -52,  -44,  -56,  -64,
  -112, -104,  -92,  -80,  -68,  -56,  -46,  -52,
  -124, -112, -100,  -88,  -76,  -64,  -52,  -48,
};

// The a and h sides differ, so mirroring the files would change the values. The step from d2 (-16)
// to d4 (16) gains 32.
inline constexpr DiagramTable kPawnMiddlegame = {
    0,   0,   0,   0,   0,   0,   0,   0,
   15,  13,  20,  32,  32,  20,  13,  15,
   12,  10,  17,  28,  28,  17,  10,  12,
    9,   7,  14,  22,  22,  14,   7,   9,
    6,   4,  10,  16,  16,   8,   5,   6,
    3,   1,   5,   7,   7,   3,   3,   4,
    0,   0,  -5, -16, -17,   2,   2,   2,
    0,   0,   0,   0,   0,   0,   0,   0,
};

// Depends on the rank alone: 4 on rank 2 and 6 more for each further rank, up to 34 on rank 7.
inline constexpr DiagramTable kPawnEndgame = {
    0,   0,   0,   0,   0,   0,   0,   0,
   34,  34,  34,  34,  34,  34,  34,  34,
   28,  28,  28,  28,  28,  28,  28,  28,
   22,  22,  22,  22,  22,  22,  22,  22,
   16,  16,  16,  16,  16,  16,  16,  16,
   10,  10,  10,  10,  10,  10,  10,  10,
    4,   4,   4,   4,   4,   4,   4,   4,
    0,   0,   0,   0,   0,   0,   0,   0,
};

// Going from b1 to c3 gains 17, from -4 to 13. The files aren't an exact mirror: c8 has 12 and f8
// has 14.
inline constexpr DiagramTable kKnightTable = {
   -6,   4,  12,  16,  16,  14,   4,  -6,
    0,   8,  17,  20,  20,  17,   8,   0,
    0,  10,  20,  23,  23,  20,  10,   4,
    0,  10,  23,  25,  25,  23,  10,   4,
    0,  10,  16,  20,  20,  16,  10,   0,
   -2,   6,  13,  14,  14,  13,   6,  -2,
   -2,  -2,   6,   8,   8,   6,  -2,  -2,
   -8,  -4,  -2,   0,   0,  -2,  -4,  -8,
};

// The squares b2 (19) and g2 (18) stand well above c1 and f1 (5), which rewards developing a
// bishop there.
inline constexpr DiagramTable kBishopTable = {
   -8,   5,   5,   5,   5,   5,   5,  -8,
    7,  23,  15,  17,  17,  17,  23,   7,
   13,  10,  21,  17,  21,  23,  15,  19,
    9,  13,  15,  25,  25,  21,  19,   9,
    9,  13,  20,  19,  19,  20,  13,  13,
   13,  13,  13,  17,  17,  17,  11,  13,
   11,  19,  13,  13,  17,  13,  18,  11,
   -8,   5,   5,   5,   5,   5,   5,  -8,
};

// Going from h1 to f1, as in castling, gains 8, from -2 to 6.
inline constexpr DiagramTable kRookMiddlegame = {
   16,  16,  16,  16,  16,  16,  16,  16,
   16,  16,  16,  16,  16,  16,  16,  16,
    6,   6,   6,   6,   6,   6,   6,   6,
    0,   0,   0,   0,   0,   0,   0,   0,
    0,   0,   0,   0,   0,   0,   0,   0,
    0,   0,   0,   0,   0,   0,   0,   0,
   -4,   0,   0,   0,   0,   0,   0,  -4,
   -2,   3,   6,   8,   8,   6,   3,  -2,
};

// Ranks 7 and 8 give 12 instead of the middlegame 16, and a2 and h2 lose their -4.
inline constexpr DiagramTable kRookEndgame = {
   12,  12,  12,  12,  12,  12,  12,  12,
   12,  12,  12,  12,  12,  12,  12,  12,
    6,   6,   6,   6,   6,   6,   6,   6,
    0,   0,   0,   0,   0,   0,   0,   0,
    0,   0,   0,   0,   0,   0,   0,   0,
    0,   0,   0,   0,   0,   0,   0,   0,
    0,   0,   0,   0,   0,   0,   0,   0,
   -2,   3,   4,   5,   5,   4,   3,  -2,
};

// The highest values, 11, 11 and 10, lie on a4, b3 and c2, the diagonal that starts at d1.
inline constexpr DiagramTable kQueenMiddlegame = {
    5,   9,   9,   9,   9,   9,   9,   5,
    9,   9,   9,   9,   9,   9,   9,   9,
    5,   5,   5,   5,   5,   5,   5,   5,
    5,   5,   5,   5,   5,   5,   5,   5,
   11,   5,   5,   5,   5,   5,   5,   5,
    5,  11,   5,   8,   5,   6,   5,   5,
    5,   5,  10,   8,   8,   5,   5,   5,
    0,   0,   5,   5,   5,   5,   0,   0,
};

// The middlegame extras on ranks 2 to 4 are gone: below rank 7 each square has 5, except a1 and h1
// with 0.
inline constexpr DiagramTable kQueenEndgame = {
    5,   9,   9,   9,   9,   9,   9,   5,
    9,   9,   9,   9,   9,   9,   9,   9,
    5,   5,   5,   5,   5,   5,   5,   5,
    5,   5,   5,   5,   5,   5,   5,   5,
    5,   5,   5,   5,   5,   5,   5,   5,
    5,   5,   5,   5,   5,   5,   5,   5,
    5,   5,   5,   5,   5,   5,   5,   5,
    0,   5,   5,   5,   5,   5,   5,   0,
};

// Knight mobility weight of a target square (stage 3 of the evaluation).
inline constexpr DiagramTable kKnightTargetWeight = {
    0,   1,   1,   1,   1,   1,   1,   0,
    1,   2,   2,   2,   2,   2,   2,   1,
    1,   2,   3,   3,   3,   3,   2,   1,
    1,   2,   3,   4,   4,   3,   2,   1,
    1,   2,   3,   4,   4,   3,   2,   1,
    1,   2,   3,   3,   3,   3,   2,   1,
    1,   2,   2,   2,   2,   2,   2,   1,
    0,   1,   1,   1,   1,   1,   1,   0,
};
// clang-format on

}  // namespace eval
