// The sixteen custom colours the colour dialog offers when the user picks a
// square colour: shades that suit the chosen board.
#pragma once

#include <array>

#include "app/board_theme.h"

namespace velmora::app {

// Hue, lightness and saturation on the colour dialog's scale of 0 ... 240
// (a hue of 240 is a full turn) as a colour value.
ColorRef HlsColour(int hue, int lightness, int saturation);

// Blue, red, brown and green boards get sixteen lighter to darker shades of
// their own hue; every other board sixteen greys from white to black.
std::array<ColorRef, 16> CustomSquareColours(int boardIndex);

}  // namespace velmora::app
