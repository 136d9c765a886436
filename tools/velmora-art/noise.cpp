/*
 * Supplies repeatable random numbers and smooth noise. Random advances a state, so its results
 * depend on the order of calls. ValueNoise holds just its seed: Lattice hashes a grid corner, At
 * blends the four corners around a point, and Fractal and Turbulence add up layers of At.
 */
#include "noise.h"

#include <cmath>

namespace velmora::art {

std::uint64_t Random::Next() {
    // splitmix64
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double Random::Uniform() {
    // Keeps the top 53 bits and divides by 2^53, so the result stays below 1.
    return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0);
}

double ValueNoise::Lattice(std::int64_t x, std::int64_t y) const {
    std::uint64_t h = static_cast<std::uint64_t>(x) * 0x8DA6B343ull ^
                      static_cast<std::uint64_t>(y) * 0xD8163841ull ^
                      static_cast<std::uint64_t>(seed_) * 0xCB1AB31Full;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    // The low 24 bits, 0 to 16777215, map onto -1 to 1 with both ends included.
    return static_cast<double>(h & 0xFFFFFF) / 8388607.5 - 1.0;
}

double ValueNoise::At(double x, double y) const {
    // Floor, not truncation, keeps cells even across zero: -0.3 falls in cell -1 at 0.7.
    const double fx = std::floor(x), fy = std::floor(y);
    const auto ix = static_cast<std::int64_t>(fx), iy = static_cast<std::int64_t>(fy);
    const double tx = x - fx, ty = y - fy;
    // Quintic fade: no visible lattice creases.
    const double sx = tx * tx * tx * (tx * (tx * 6 - 15) + 10);
    const double sy = ty * ty * ty * (ty * (ty * 6 - 15) + 10);
    const double a = Lattice(ix, iy), b = Lattice(ix + 1, iy);
    const double c = Lattice(ix, iy + 1), d = Lattice(ix + 1, iy + 1);
    const double top = a + (b - a) * sx, bottom = c + (d - c) * sx;
    return top + (bottom - top) * sy;
}

double ValueNoise::Fractal(double x, double y, int octaves, double gain) const {
    double sum = 0, amplitude = 1, norm = 0, frequency = 1;
    for (int i = 0; i < octaves; ++i) {
        // The shift per layer keeps lattice points of different layers from coinciding at the
        // origin. At least one octave is needed, or norm stays 0.
        sum += amplitude * At(x * frequency + i * 17.3, y * frequency + i * 31.7);
        norm += amplitude;
        amplitude *= gain;
        frequency *= 2;
    }
    return sum / norm;
}

double ValueNoise::Turbulence(double x, double y, int octaves) const {
    double sum = 0, amplitude = 1, norm = 0, frequency = 1;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * std::abs(At(x * frequency + i * 11.1, y * frequency + i * 5.3));
        norm += amplitude;
        amplitude *= 0.5;
        frequency *= 2;
    }
    return sum / norm;
}

}  // namespace velmora::art
