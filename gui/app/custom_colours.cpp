/*
 * Turns hue, lightness and saturation into RGB values and builds rows of sixteen square colours
 * from them. The board index picks a hue, a saturation, a lightest shade and a step, and each
 * further colour lowers the lightness by that step. An index without shades of its own gets a grey
 * ramp computed directly, without the HSL conversion.
 */
#include "app/custom_colours.h"

#include <algorithm>
#include <cmath>

namespace velmora::app {
namespace {

constexpr double kScale = 240.0;

// One channel of the HSL model: `t` is the hue turned by a third for red and
// blue, as a fraction of a full turn.
double Channel(double p, double q, double t) {
    // One correction by a full turn is enough: for hues of 0 to 240, t lies between -1/3 and 4/3.
    if (t < 0) t += 1;
    if (t >= 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 1.0 / 2) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

// Halves round away from zero, so 0.5 gives 127.5 and then 128.
int Byte(double value) {
    return std::clamp(static_cast<int>(std::lround(value * 255)), 0, 255);
}

struct Shades {
    int hue;
    int saturation;
    int lightest;
    int step;
};

}  // namespace

// For hue 80, lightness 120 and saturation 240, q is 1 and p is 0; green is read at t = 1/3 and
// gets q, red and blue come out as p, which gives pure green.
ColorRef HlsColour(int hue, int lightness, int saturation) {
    const double h = hue / kScale;
    const double l = lightness / kScale;
    const double s = saturation / kScale;
    if (s <= 0) return PaletteRgb(Byte(l), Byte(l), Byte(l));
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    const double p = 2 * l - q;
    return PaletteRgb(Byte(Channel(p, q, h + 1.0 / 3)), Byte(Channel(p, q, h)),
                      Byte(Channel(p, q, h - 1.0 / 3)));
}

std::array<ColorRef, 16> CustomSquareColours(int boardIndex) {
    Shades shades{};
    switch (boardIndex) {
        case 2:  // BoardBlue
            shades = {138, 122, 235, 9};
            break;
        case 6:  // BoardRed
            shades = {2, 141, 230, 9};
            break;
        case 3:  // BoardBrown
            shades = {12, 130, 230, 10};
            break;
        case 5:  // BoardGreen
            shades = {80, 90, 230, 10};
            break;
        default: {
            std::array<ColorRef, 16> greys{};
            for (int i = 0; i < 16; ++i)
                greys[i] = PaletteRgb(255 - 17 * i, 255 - 17 * i, 255 - 17 * i);
            return greys;
        }
    }
    // The last lightness is lightest - 15 * step and has to stay at 0 or above: blue ends at 235 -
    // 135 = 100, brown at 230 - 150 = 80.
    std::array<ColorRef, 16> colours{};
    for (int i = 0; i < 16; ++i)
        colours[i] = HlsColour(shades.hue, shades.lightest - shades.step * i, shades.saturation);
    return colours;
}

}  // namespace velmora::app
