// The GUI keeps strings in 16 bits; chess text (SAN, FEN, PGN) is 8-bit.
#pragma once

#include <string>
#include <string_view>

namespace velmora::chess {

// Keeps the low byte of every 16-bit unit.
std::string NarrowText(std::u16string_view text);
// Extends every byte to a 16-bit unit.
std::u16string WidenText(std::string_view text);

}  // namespace velmora::chess
