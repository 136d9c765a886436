// Procedural wood and marble, for the boards and the wooden pieces.
#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <cstdint>

namespace velmora::art {

struct WoodLook {
    QColor earlywood;        // the light wood between the growth lines
    QColor latewood;         // the dark growth lines
    double ringsAcross = 7;  // growth lines across one `scale`
    double warp = 1.6;       // how far the lines wander
    double fibre = 0.16;     // strength of the fine streaks along the grain
};

// Wood with its grain running down the picture; `scale` is the size in
// pixels that the look's numbers refer to (a board square, a piece cell).
QImage Wood(QSize size, double scale, const WoodLook& look, std::uint32_t seed);

struct MarbleLook {
    QColor ground;       // the stone
    QColor cloud;        // the soft patches in it
    QColor vein;         // the veins
    double veins = 1.0;  // how many veins cross one `scale`
    double sharpness = 9;
};

QImage Marble(QSize size, double scale, const MarbleLook& look, std::uint32_t seed);

// Linear mix of two colours, t in [0, 1].
QColor Mix(const QColor& a, const QColor& b, double t);

}  // namespace velmora::art
