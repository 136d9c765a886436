/*
 * Builds the whole WAV file in memory, header first and then the samples, and passes it to
 * SaveBytes in one piece. Put16 and Put32 write the low byte first, as RIFF requires, whatever the
 * machine's own byte order.
 */
#include "wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "art_output.h"

namespace velmora::art {
namespace {

void Put16(QByteArray& out, std::uint16_t v) {
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>(v >> 8));
}

void Put32(QByteArray& out, std::uint32_t v) {
    Put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace

bool WriteWav(const QString& path, const std::vector<double>& samples) {
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    QByteArray out;
    out.append("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 36 remaining header bytes plus the data.
    Put32(out, 36 + dataBytes);
    out.append("WAVE");
    out.append("fmt ");
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, kSampleRate);
    Put32(out, kSampleRate * 2);
    Put16(out, 2);
    Put16(out, 16);
    out.append("data");
    Put32(out, dataBytes);
    for (double s : samples) {
        // Without the clamp, 1.2 would scale to 39320 and wrap to a negative sample.
        const double clipped = std::clamp(s, -1.0, 1.0);
        Put16(out,
              static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(clipped * 32767))));
    }
    return SaveBytes(out, path);
}

}  // namespace velmora::art
