// Deterministic noise for the procedural textures: the same seed gives the
// same picture on every machine, so the committed art can be made again.
#pragma once

#include <cstdint>

namespace velmora::art {

// A small generator of its own: the standard distributions differ between
// library implementations, and the art must not.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint64_t Next();
    // Uniform in [0, 1).
    double Uniform();
    double Range(double low, double high) { return low + (high - low) * Uniform(); }

  private:
    std::uint64_t state_;
};

// Smooth value noise in [-1, 1] on an integer lattice, with its own seed.
class ValueNoise {
  public:
    explicit ValueNoise(std::uint32_t seed) : seed_(seed) {}
    double At(double x, double y) const;
    // Sum of `octaves` layers, each of twice the frequency and `gain` times
    // the amplitude of the one before; normalised back to about [-1, 1].
    double Fractal(double x, double y, int octaves, double gain = 0.5) const;
    // Like Fractal, of the absolute values: ridges for marble veins.
    double Turbulence(double x, double y, int octaves) const;

  private:
    double Lattice(std::int64_t x, std::int64_t y) const;
    std::uint32_t seed_;
};

}  // namespace velmora::art
