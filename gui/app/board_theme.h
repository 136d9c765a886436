#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/message_keys.h"

namespace velmora::app {

class MessageCatalog;

// A colour as 0x02bbggrr, the palette-relative RGB form the settings file keeps.
using ColorRef = std::int32_t;

constexpr ColorRef PaletteRgb(int r, int g, int b) {
    return 0x02000000 | (b << 16) | (g << 8) | r;
}

// True for a colour value the board can show: plain or palette-relative RGB.
constexpr bool IsColorRef(std::int32_t value) {
    const std::uint32_t top = static_cast<std::uint32_t>(value) >> 24;
    return top == 0x00 || top == 0x02;
}

struct PieceSetEntry {
    MessageKey name;
    int smallBitmap;  // resource of the pieces for the 160-pixel board
    int largeBitmap;  // resource of the pieces for the 240-pixel board
};

inline constexpr std::array<PieceSetEntry, 4> kPieceSets = {{
    {MessageKey::PiecesWood, 152, 131},
    {MessageKey::PiecesMetal, 158, 155},
    {MessageKey::PiecesBlack, 160, 159},
    {MessageKey::PiecesBrown, 170, 171},
}};

struct BoardThemeEntry {
    MessageKey name;
    int bitmap;  // resource of the board picture; 0 for a board of plain colours
    ColorRef dark;
    ColorRef light;
};

inline constexpr std::array<BoardThemeEntry, 7> kBoardThemes = {{
    {MessageKey::BoardWood, 150, PaletteRgb(57, 122, 174), PaletteRgb(158, 194, 239)},
    {MessageKey::BoardMarble, 154, PaletteRgb(57, 122, 174), PaletteRgb(158, 194, 239)},
    {MessageKey::BoardBlue, 0, PaletteRgb(57, 122, 174), PaletteRgb(158, 194, 239)},
    {MessageKey::BoardBrown, 0, PaletteRgb(157, 94, 66), PaletteRgb(251, 219, 196)},
    {MessageKey::BoardGray, 0, PaletteRgb(128, 128, 128), PaletteRgb(223, 223, 223)},
    {MessageKey::BoardGreen, 0, PaletteRgb(73, 160, 73), PaletteRgb(230, 224, 198)},
    {MessageKey::BoardRed, 0, PaletteRgb(206, 73, 66), PaletteRgb(238, 187, 187)},
}};

// The chosen piece set.
class PieceSet {
  public:
    int Index() const { return index_; }
    // False, and nothing changes, for an index outside the table.
    bool SetIndex(int index);
    const PieceSetEntry& Entry() const { return kPieceSets[index_]; }

    // The catalogue text of the index's key; empty outside the table.
    static std::u16string NameOf(int index, const MessageCatalog& catalog);
    std::u16string Name(const MessageCatalog& catalog) const { return NameOf(index_, catalog); }
    // Chooses the set whose name is the text; false and unchanged when none is.
    bool SetByName(std::u16string_view name, const MessageCatalog& catalog);

  private:
    int index_ = 0;
};

// The chosen board: a picture or plain colours, and the square colours, which
// the user may change after choosing the board.
class BoardTheme {
  public:
    int Index() const { return index_; }
    // Chooses the board and reloads both colours from the table; false, and
    // nothing changes, for an index outside the table.
    bool SetIndex(int index);
    bool IsBitmap() const { return index_ < 2; }
    int Bitmap() const { return kBoardThemes[index_].bitmap; }

    ColorRef LightColor() const { return light_; }
    ColorRef DarkColor() const { return dark_; }
    void SetLightColor(ColorRef color) { light_ = color; }
    void SetDarkColor(ColorRef color) { dark_ = color; }

    static std::u16string NameOf(int index, const MessageCatalog& catalog);
    std::u16string Name(const MessageCatalog& catalog) const { return NameOf(index_, catalog); }
    bool SetByName(std::u16string_view name, const MessageCatalog& catalog);

  private:
    int index_ = 0;
    ColorRef dark_ = kBoardThemes[0].dark;
    ColorRef light_ = kBoardThemes[0].light;
};

}  // namespace velmora::app
