// The colour dialog's sixteen custom colours for each board, against values
// worked out apart from this code: Python's colorsys.hls_to_rgb on the
// 0 ... 240 scale (hue / 240, lightness / 240, saturation / 240), rounded.
#include "app/custom_colours.h"

#include <gtest/gtest.h>

namespace velmora::app {
namespace {

// One expected entry: its place among the sixteen colours, then red, green and blue from 0 to 255.
struct Shade {
    int index;
    int r, g, b;
};

struct BoardShades {
    int board;
    Shade lightest, middle, darkest;  // entries 0, 7, 15
};

TEST(CustomColours, PlainBoardsGetShadesOfTheirOwnHue) {
    const BoardShades table[] = {
        {2, {0, 247, 250, 252}, {7, 146, 186, 219}, {15, 52, 112, 160}},  // blue
        {6, {0, 251, 239, 238}, {7, 223, 136, 132}, {15, 160, 48, 42}},   // red
        {3, {0, 250, 242, 239}, {7, 216, 152, 124}, {15, 131, 67, 39}},   // brown
        {5, {0, 240, 248, 240}, {7, 138, 202, 138}, {15, 53, 117, 53}},   // green
    };
    for (const BoardShades& row : table) {
        const auto colours = CustomSquareColours(row.board);
        for (const Shade& shade : {row.lightest, row.middle, row.darkest})
            EXPECT_EQ(colours[static_cast<std::size_t>(shade.index)],
                      PaletteRgb(shade.r, shade.g, shade.b))
                << "board " << row.board << " entry " << shade.index;
        // Lighter to darker all the way down.
        for (std::size_t i = 1; i < colours.size(); ++i) {
            // Adds up the three colour bytes as a rough measure of brightness. For board 2 the
            // tabled entries 0, 7 and 15 give 749, 551 and 324. The comparison is strict, so two
            // equal neighbours fail as well.
            const auto sum = [](ColorRef c) {
                return (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF);
            };
            EXPECT_LT(sum(colours[i]), sum(colours[i - 1]))
                << "board " << row.board << " entry " << i;
        }
    }
}

TEST(CustomColours, OtherBoardsGetSixteenGreysFromWhiteToBlack) {
    for (const int board : {0, 1, 4}) {
        const auto colours = CustomSquareColours(board);
        for (int i = 0; i < 16; ++i) {
            // Steps of 17 reach both ends exactly: entry 0 is 255, entry 1 is 238, and entry 15 is
            // 255 - 255 = 0.
            const int v = 255 - 17 * i;
            EXPECT_EQ(colours[static_cast<std::size_t>(i)], PaletteRgb(v, v, v))
                << board << " " << i;
        }
        EXPECT_EQ(colours[15], PaletteRgb(0, 0, 0));
    }
}

TEST(CustomColours, NoSaturationIsGreyAndFullHuesArePure) {
    // Lightness 120 is half of 240, so grey comes to 127.5 and must round up to 128.
    EXPECT_EQ(HlsColour(0, 120, 0), PaletteRgb(128, 128, 128));
    EXPECT_EQ(HlsColour(0, 120, 240), PaletteRgb(255, 0, 0));
    // A third of the hue circle is 80 steps, which puts red at 0, green at 80 and blue at 160.
    EXPECT_EQ(HlsColour(80, 120, 240), PaletteRgb(0, 255, 0));
    EXPECT_EQ(HlsColour(160, 120, 240), PaletteRgb(0, 0, 255));
    // At full lightness the result is white, even with a hue and full saturation given.
    EXPECT_EQ(HlsColour(40, 240, 240), PaletteRgb(255, 255, 255));
}

}  // namespace
}  // namespace velmora::app
