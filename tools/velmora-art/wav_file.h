// Mono 16-bit PCM WAV files.
#pragma once

#include <QString>
#include <vector>

namespace velmora::art {

inline constexpr int kSampleRate = 44100;

// Writes samples in [-1, 1] (clipped) as 16-bit PCM at kSampleRate, through
// SaveBytes.
bool WriteWav(const QString& path, const std::vector<double>& samples);

}  // namespace velmora::art
