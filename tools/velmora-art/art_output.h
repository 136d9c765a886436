// The parts of the generator, each writing its files below the assets folder,
// and the two writers they all go through. In check mode the writers compare
// what was made with the committed file instead of replacing it.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QString>

namespace velmora::art {

// Each returns false, after saying why on stderr, when something could not be
// made or written (or, checking, differs from the file).
bool WritePieceSets(const QDir& assets);
bool WriteBoards(const QDir& assets);
bool WriteIcons(const QDir& assets);
bool WriteSounds(const QDir& assets);

void SetCheckMode(bool check);

// PNG at the highest compression, JPEG at a quality that keeps wood and
// marble free of blocks. Checking, the pixels of the file must be within 2
// of the image's in every channel (the drawing's vector units may round a
// little differently on another processor).
bool SaveImage(const QImage& image, const QString& path);
// Checking, the bytes must be the same.
bool SaveBytes(const QByteArray& bytes, const QString& path);

}  // namespace velmora::art
