/*
 * Turns finished images and byte strings into asset files, or compares them with the files already
 * there, depending on one flag shared by the whole process. SaveImage encodes into memory first;
 * when writing, it passes the encoded bytes to SaveBytes, and when checking, it decodes them again
 * and compares pixels. The flag is read on each save, so SetCheckMode has to run before the first
 * one.
 */
#include "art_output.h"

#include <QBuffer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace velmora::art {
namespace {

bool checking = false;

bool Fail(const char* what, const QString& path) {
    std::fprintf(stderr, "velmora-art: %s %s\n", what, qPrintable(path));
    return false;
}

}  // namespace

void SetCheckMode(bool check) {
    checking = check;
}

bool SaveImage(const QImage& image, const QString& path) {
    const bool jpeg = path.endsWith(".jpg");
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, jpeg ? "JPEG" : "PNG", jpeg ? 92 : 0))
        return Fail("cannot encode", path);
    if (!checking) return SaveBytes(bytes, path);

    // Both decoded, so a JPEG is compared after its own loss.
    const QImage made = QImage::fromData(bytes).convertToFormat(QImage::Format_ARGB32);
    const QImage kept = QImage(path).convertToFormat(QImage::Format_ARGB32);
    if (kept.isNull()) return Fail("missing or unreadable:", path);
    // Must come before the loop, which indexes the rows of both images by the size of one.
    if (kept.size() != made.size()) return Fail("differs in size:", path);
    for (int y = 0; y < made.height(); ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(made.constScanLine(y));
        const QRgb* b = reinterpret_cast<const QRgb*>(kept.constScanLine(y));
        for (int x = 0; x < made.width(); ++x) {
            // The worst channel decides: 120 against 122 passes, 120 against 123 fails.
            const int worst = std::max(
                {std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                 std::abs(qBlue(a[x]) - qBlue(b[x])), std::abs(qAlpha(a[x]) - qAlpha(b[x]))});
            if (worst > 2) return Fail("differs from what the generator makes:", path);
        }
    }
    return true;
}

bool SaveBytes(const QByteArray& bytes, const QString& path) {
    QFile file(path);
    if (checking) {
        if (!file.open(QIODevice::ReadOnly)) return Fail("missing or unreadable:", path);
        if (file.readAll() != bytes) return Fail("differs from what the generator makes:", path);
        return true;
    }
    // A short write counts as failure too.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return Fail("cannot write", path);
    return true;
}

}  // namespace velmora::art
