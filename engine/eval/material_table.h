// The material table: results that depend only on the two material
// signatures (trade-down bonus, bishop pair, opposite-coloured bishops, minor
// pieces against rooks and pawns, pawnless penalties), cached by signature.
#pragma once

#include <cstdint>

namespace eval {

// Material-table constants.
// Pawnless side with pieces, by its pawns 0..2 (more: 0).
inline constexpr int32_t kPawnless[4] = {-40, -20, -10, 0};
// Opposite-coloured bishops: rows by the pawn difference 0..4, columns by
// White's phase sum 1, 2, 4, 7, 7 with queens, 10.
inline constexpr int32_t kOppositeBishopsScale[5][6] = {{45, 90, 66, 90, 66, 90},
                                                        {50, 92, 72, 92, 72, 92},
                                                        {60, 92, 82, 92, 82, 92},
                                                        {75, 95, 90, 95, 90, 95},
                                                        {85, 98, 95, 98, 95, 98}};
// Isolated pawns of the side without the extra rook, by their number 0..8.
inline constexpr int32_t kIsolatedAgainstRook[9] = {0, 0, -2, -4, -6, -8, -10, -12, -14};

constexpr uint8_t kMaterialExtraRookWhite = 1;
constexpr uint8_t kMaterialExtraRookBlack = 2;
constexpr uint8_t kMaterialEqualPieces = 4;

struct MaterialEntry {
    uint32_t check;  // (White signature << 16) | Black signature
    int16_t score;   // White's view
    uint8_t scale;   // percent, 0 = none
    uint8_t flags;
};
static_assert(sizeof(MaterialEntry) == 8);

constexpr int kMaterialEntries = 1024;

// Computes the entry of a signature pair (uses the root's bishop-pair value and
// root pawn counts).
MaterialEntry ComputeMaterialEntry(uint32_t whiteSignature, uint32_t blackSignature);

// The entry of the pair, computed and stored when the slot holds another pair.
const MaterialEntry& ProbeMaterialTable(uint32_t whiteSignature, uint32_t blackSignature);

// Slot of a signature pair.
uint32_t MaterialIndex(uint32_t whiteSignature, uint32_t blackSignature);

// The entries depend on the root; every search start empties the table.
void ClearMaterialTable();

}  // namespace eval
