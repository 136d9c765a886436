// Annotation numbers (NAGs): their short symbols, which of a node's three
// fields each belongs to, and the lists of the Comment dialog.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace velmora::game {

// Symbols for NAG 0 ... 146; numbers without a symbol give "".
// NAG 8 is the tab character and NAG 32 the Latin-1 degree sign (0xB0).
std::string_view NagSymbol(int nag);

// 1 (nagMove) for 1-6, 8 and 22; 3 (nagPrefix) for 140-145; 2 (nagPosition)
// for every other number.
int NagField(int nag);

// The NAG whose symbol is exactly `symbol` (searching 1-45, then 132-146;
// first match wins), 0 when none.
int SymbolToNag(std::string_view symbol);

// One entry of the Comment dialog's three lists. `messageKey` is set for
// entries whose text comes from the catalogue, `symbol` for fixed symbols.
struct AnnotationEntry {
    std::string_view symbol;
    std::string_view messageKey;
    int nag;
};

inline constexpr int AnnotationGroupSizes[3] = {9, 16, 7};
const std::array<AnnotationEntry, 32>& AnnotationList();
// First entry (over all 32) with that NAG, else entry 0 (CommentNone).
const AnnotationEntry& AnnotationForNag(int nag);
// Index within its group of the entry for `nag` in group `group` (0-2); -1
// when the group does not list that number (the dialog then keeps the
// node's annotation unless the user picks another entry).
int AnnotationIndexInGroup(int group, int nag);

}  // namespace velmora::game
