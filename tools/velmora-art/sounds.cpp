// The sounds: a wooden piece set down on a board for a move, a piece knocked
// off and the taker set down for a capture, and a soft chime when the engine
// has started. Synthesised from decaying resonances and filtered noise, each
// variant a little different, all quiet enough not to startle.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "art_output.h"
#include "noise.h"
#include "wav_file.h"

namespace velmora::art {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

struct Mode {
    double frequency;  // Hz
    double decay;      // seconds to fall to 1/e
    double level;
};

// One knock of wood on wood: a few damped resonances of the piece and the
// board, and a short burst of band-limited noise for the contact.
void AddKnock(std::vector<double>& out, double at, double loudness, const std::vector<Mode>& modes,
              double clickLevel, Random& random) {
    const std::size_t start = static_cast<std::size_t>(at * kSampleRate);
    const std::size_t length = static_cast<std::size_t>(0.16 * kSampleRate);
    if (out.size() < start + length) out.resize(start + length, 0.0);
    std::vector<double> phases;
    for (std::size_t m = 0; m < modes.size(); ++m) phases.push_back(random.Range(0, kTwoPi));
    double low = 0, band = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double attack = std::min(1.0, t / 0.0006);
        double v = 0;
        for (std::size_t m = 0; m < modes.size(); ++m) {
            v += modes[m].level * std::exp(-t / modes[m].decay) *
                 std::sin(kTwoPi * modes[m].frequency * t + phases[m]);
        }
        // State-variable band pass around 3 kHz for the contact's noise.
        const double noise = random.Range(-1, 1) * std::exp(-t / 0.0025);
        const double f = 2 * std::sin(std::numbers::pi * 3000.0 / kSampleRate);
        low += f * band;
        const double high = noise - low - 0.7 * band;
        band += f * high;
        out[start + i] += loudness * attack * (v + clickLevel * band);
    }
}

std::vector<Mode> WoodModes(double pitch, Random& random) {
    return {{190 * pitch * random.Range(0.97, 1.03), 0.030, 0.55},
            {620 * pitch * random.Range(0.97, 1.03), 0.020, 0.9},
            {1180 * pitch * random.Range(0.96, 1.04), 0.012, 0.6},
            {2050 * pitch * random.Range(0.95, 1.05), 0.007, 0.35},
            {3400 * pitch * random.Range(0.95, 1.05), 0.004, 0.2}};
}

// Scales the sound so its loudest sample is `peak`, fades the last
// milliseconds to silence and trims what is left after that.
void Finish(std::vector<double>& samples, double peak) {
    // Two gentle low passes at about 6 kHz: wood on wood has no hiss.
    const double a = 1 - std::exp(-kTwoPi * 6000.0 / kSampleRate);
    for (int pass = 0; pass < 2; ++pass) {
        double state = 0;
        for (double& s : samples) s = state += a * (s - state);
    }
    double loudest = 0;
    for (double s : samples) loudest = std::max(loudest, std::abs(s));
    if (loudest > 0) {
        for (double& s : samples) s *= peak / loudest;
    }
    const std::size_t fade = std::min<std::size_t>(samples.size(), kSampleRate / 100);
    for (std::size_t i = 0; i < fade; ++i) {
        samples[samples.size() - fade + i] *= 1.0 - static_cast<double>(i) / fade;
    }
}

std::vector<double> MoveSound(int variant) {
    Random random(500 + variant);
    std::vector<double> out;
    const double pitch = 0.9 + 0.05 * variant;
    AddKnock(out, 0.002, 1.0, WoodModes(pitch, random), 0.5, random);
    Finish(out, 0.30);  // about -10 dBFS
    return out;
}

std::vector<double> CaptureSound(int variant) {
    Random random(700 + variant);
    std::vector<double> out;
    // The captured piece knocked aside (brighter, lighter), then the taker
    // set down on its square.
    const double pitch = 1.0 + 0.06 * variant;
    AddKnock(out, 0.002, 0.7, WoodModes(pitch * 1.35, random), 0.8, random);
    AddKnock(out, 0.002 + random.Range(0.045, 0.07), 1.0, WoodModes(pitch, random), 0.5, random);
    Finish(out, 0.36);  // about -9 dBFS
    return out;
}

// A rising major chord of soft bells, about a second and a half.
std::vector<double> IntroSound() {
    const double notes[] = {523.25, 659.25, 783.99, 1046.5};
    const double length = 1.7;
    std::vector<double> out(static_cast<std::size_t>(length * kSampleRate), 0.0);
    for (int n = 0; n < 4; ++n) {
        const double start = 0.11 * n;
        for (std::size_t i = static_cast<std::size_t>(start * kSampleRate); i < out.size(); ++i) {
            const double t = static_cast<double>(i) / kSampleRate - start;
            const double attack = std::min(1.0, t / 0.004);
            const double f = notes[n];
            // A bell: the fundamental and a few slightly stretched partials
            // that die away faster.
            const double v = std::exp(-t / 0.55) * std::sin(kTwoPi * f * t) +
                             0.35 * std::exp(-t / 0.25) * std::sin(kTwoPi * 2.01 * f * t) +
                             0.15 * std::exp(-t / 0.12) * std::sin(kTwoPi * 3.03 * f * t) +
                             0.06 * std::exp(-t / 0.06) * std::sin(kTwoPi * 4.2 * f * t);
            out[i] += attack * v * (n == 3 ? 0.8 : 1.0);
        }
    }
    Finish(out, 0.22);  // about -13 dBFS
    return out;
}

}  // namespace

bool WriteSounds(const QDir& assets) {
    if (!assets.mkpath("sounds")) return false;
    bool ok = true;
    for (int i = 1; i <= 5; ++i) {
        ok = WriteWav(assets.filePath(QString("sounds/WAV_MOV%1.wav").arg(i)), MoveSound(i)) && ok;
    }
    for (int i = 1; i <= 4; ++i) {
        ok = WriteWav(assets.filePath(QString("sounds/WAV_CAP%1.wav").arg(i)), CaptureSound(i)) &&
             ok;
    }
    return WriteWav(assets.filePath("sounds/intro.wav"), IntroSound()) && ok;
}

}  // namespace velmora::art
