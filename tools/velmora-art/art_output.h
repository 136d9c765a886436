// The parts of the generator, each writing its files below the assets folder.
#pragma once

#include <QDir>
#include <QImage>
#include <QString>

namespace velmora::art {

// Each returns false, after saying why on stderr, when something could not be
// made or written.
bool WritePieceSets(const QDir& assets);
bool WriteBoards(const QDir& assets);
bool WriteIcons(const QDir& assets);
bool WriteSounds(const QDir& assets);

// Saves an image, reporting a failure; PNG at the highest compression, JPEG
// at a quality that keeps wood and marble free of blocks.
bool SaveImage(const QImage& image, const QString& path);

}  // namespace velmora::art
