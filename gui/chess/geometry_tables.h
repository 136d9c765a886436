// Attack geometry of the 0x88 board: which piece kinds can move by a given
// square difference, and the unit step that walks that difference. Built at
// compile time, so there is no first-use initialisation to race on.
#pragma once

#include <array>
#include <cstdint>

#include "chess/chess_types.h"

namespace velmora::chess::geometry {

inline constexpr std::uint8_t KingMask = 0x01, WhitePawnMask = 0x02, BlackPawnMask = 0x04,
                              KnightMask = 0x08, BishopMask = 0x10, RookMask = 0x20,
                              QueenMask = 0x40;

inline constexpr std::array<std::uint8_t, 16> PieceKindMask = {
    0, KingMask, WhitePawnMask, KnightMask, 0, BishopMask, RookMask, QueenMask,
    0, KingMask, BlackPawnMask, KnightMask, 0, BishopMask, RookMask, QueenMask};

inline constexpr int KnightSteps[8] = {33, 18, 14, 31, -33, -18, -14, -31};
inline constexpr int KingSteps[8] = {15, 16, 17, 1, -15, -16, -17, -1};
inline constexpr int RookSteps[4] = {16, 1, -16, -1};
inline constexpr int BishopSteps[4] = {15, 17, -15, -17};

// Indexed by (to - from + 119); both squares on the board keep it in 0..238.
inline constexpr int DifferenceEntries = 239;

struct Tables {
    std::array<std::uint8_t, DifferenceEntries> attackMask{};
    std::array<std::int8_t, DifferenceEntries> step{};
};

constexpr Tables BuildTables() {
    Tables t;
    for (int d : KnightSteps) {
        t.attackMask[d + 119] |= KnightMask;
        t.step[d + 119] = static_cast<std::int8_t>(d);
    }
    for (int d : KingSteps) t.attackMask[d + 119] |= KingMask;
    t.attackMask[15 + 119] |= WhitePawnMask;
    t.attackMask[17 + 119] |= WhitePawnMask;
    t.attackMask[-15 + 119] |= BlackPawnMask;
    t.attackMask[-17 + 119] |= BlackPawnMask;
    for (int s = 0; s < BoardCells; ++s) {
        if (!OnBoard(s)) continue;
        for (int d : RookSteps)
            for (int to = s + d; OnBoard(to); to += d) {
                t.attackMask[to - s + 119] |= RookMask | QueenMask;
                t.step[to - s + 119] = static_cast<std::int8_t>(d);
            }
        for (int d : BishopSteps)
            for (int to = s + d; OnBoard(to); to += d) {
                t.attackMask[to - s + 119] |= BishopMask | QueenMask;
                t.step[to - s + 119] = static_cast<std::int8_t>(d);
            }
    }
    return t;
}

inline constexpr Tables Geometry = BuildTables();

}  // namespace velmora::chess::geometry
