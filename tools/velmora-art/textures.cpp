/*
 * Paints wood and marble one pixel at a time from seeded noise. Both painters divide the pixel
 * position by `scale` to get u and v, bend a repeating pattern with noise, and turn the result
 * into a blend factor for Mix. A brightness factor near 1 is applied last, and Rgb brings the
 * channels back into range. Nothing is kept between calls.
 */
#include "textures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "noise.h"

namespace velmora::art {
namespace {

double Clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

// The clamp comes before qRgb, which keeps only the low eight bits: 250 * 1.06 = 265 would
// otherwise wrap round to 9, a dark speck in a bright place.
QRgb Rgb(double r, double g, double b) {
    return qRgb(static_cast<int>(std::lround(std::clamp(r, 0.0, 255.0))),
                static_cast<int>(std::lround(std::clamp(g, 0.0, 255.0))),
                static_cast<int>(std::lround(std::clamp(b, 0.0, 255.0))));
}

}  // namespace

QColor Mix(const QColor& a, const QColor& b, double t) {
    t = Clamp01(t);
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t),
                            static_cast<float>(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// Gives 0 up to edge0, 1 from edge1 on, and an S-curve that is flat at both ends between them. The
// edges must differ, as their distance is the divisor.
double SmoothStep(double edge0, double edge1, double x) {
    const double t = Clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

QImage Wood(QSize size, double scale, const WoodLook& look, std::uint32_t seed) {
    QImage image(size, QImage::Format_RGB32);
    // Different seeds keep ring width, wander, fibres and tone from following one another.
    const ValueNoise warp(seed), fibre(seed + 101), tone(seed + 202), width(seed + 303);
    for (int y = 0; y < size.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const double u = x / scale, v = y / scale;
            // Across the grain, wandering slowly along it; the rings are of
            // uneven width.
            const double across = u * look.ringsAcross +
                                  look.warp * warp.Fractal(u * 0.9, v * 0.12, 4) +
                                  0.6 * width.Fractal(u * 2.0, 0.3, 2);
            // floor, unlike truncation, keeps the ring position in [0, 1) when `across` is
            // negative: -0.25 gives 0.75.
            const double ring = across - std::floor(across);
            // Each ring: light early wood darkening into a narrow late-wood
            // line that ends sharply.
            const double late = SmoothStep(0.5, 0.92, ring) * (1 - SmoothStep(0.93, 1.0, ring));
            // Fine fibres, a few pixels across and long along the grain.
            const double streak = fibre.Fractal(x * 0.22, y * 0.01, 3);
            const double patch = tone.Fractal(u * 0.6, v * 0.25, 3);
            // With fibre 0.16 and a streak of 0, t runs from 0.08 in early wood to 0.83 on the
            // growth line, which leaves room for streaks to show in both.
            const double t = Clamp01(0.75 * late + look.fibre * (0.5 + 0.9 * streak));
            const double shade = 1.0 + 0.06 * patch;
            const QColor c = Mix(look.earlywood, look.latewood, t);
            line[x] = Rgb(c.red() * shade, c.green() * shade, c.blue() * shade);
        }
    }
    return image;
}

QImage Marble(QSize size, double scale, const MarbleLook& look, std::uint32_t seed) {
    QImage image(size, QImage::Format_RGB32);
    const ValueNoise bend(seed), bend2(seed + 3), clouds(seed + 7), fine(seed + 13);
    const double pi = std::numbers::pi;
    for (int y = 0; y < size.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const double u = x / scale, v = y / scale;
            // Two families of veins: long ones bent by turbulence, and fainter
            // ones across them.
            const double wave = std::sin(pi * look.veins * (u + 0.6 * v) +
                                         3.2 * bend.Turbulence(u * 1.1, v * 1.1, 5));
            const double wave2 = std::sin(pi * look.veins * 0.8 * (v - 0.45 * u) +
                                          2.4 * bend2.Turbulence(u * 1.6, v * 1.6, 5));
            // A vein's centre lies where the sine crosses zero, and the power makes it narrow: at
            // sharpness 9, a wave of 0.1 gives 0.39 but 0.5 gives only 0.002. The sum can reach
            // 1.45, so it is clamped before mixing.
            const double vein = std::pow(1.0 - std::abs(wave), look.sharpness) +
                                0.45 * std::pow(1.0 - std::abs(wave2), look.sharpness * 1.6);
            const double cloud = Clamp01(0.5 + 0.7 * clouds.Fractal(u * 0.9, v * 0.9, 5));
            // Taken from x and y, not u and v, so the grit stays equally fine in pixels at any
            // scale.
            const double grit = 0.025 * fine.Fractal(x * 0.45, y * 0.45, 2);
            QColor c = Mix(look.ground, look.cloud, cloud);
            c = Mix(c, look.vein, Clamp01(vein) * 0.8);
            const double shade = 1.0 + grit;
            line[x] = Rgb(c.red() * shade, c.green() * shade, c.blue() * shade);
        }
    }
    return image;
}

}  // namespace velmora::art
