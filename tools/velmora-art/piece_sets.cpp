// The four piece sets. Each is one picture: a row of white and a row of black
// pieces, columns pawn, knight, bishop, rook, queen, king, one pixel apart,
// on a transparent ground; cells of kCell pixels, large enough that the
// program only ever scales them down.
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>
#include <QRadialGradient>
#include <cstdio>
#include <functional>
#include <vector>

#include "art_output.h"
#include "glyph_outlines.h"
#include "textures.h"

namespace velmora::art {
namespace {

constexpr int kCell = 256;

const QString kFreeSerif = "/usr/share/fonts/truetype/freefont/FreeSerif.ttf";
const QString kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const QString kNotoSymbols = "/usr/share/fonts/truetype/noto/NotoSansSymbols2-Regular.ttf";

// How a piece's body is filled: a picture of the cell's size, painted through
// the piece's outline.
using BodyPainter = std::function<QImage(int kind)>;

struct SideStyle {
    BodyPainter body;
    QColor line;   // outline and, for white pieces, the inner lines
    QColor inner;  // black pieces: the inner lines, seen through the body
};

struct SetStyle {
    const char* file;  // below assets/pieces
    QString font;
    GlyphPlacement placement;
    double lineWeight;  // pen added to the outlines, as a part of the cell
    double shading;     // strength of the light from the upper left, 0 to 1
    bool shadow;
    // Black pieces drawn from the font's filled glyphs (whose holes show the
    // inner lines), or, for fonts whose filled glyphs have wide holes, from
    // the outline glyphs' inner lines drawn light on a dark body.
    bool blackFromFilledGlyphs;
    SideStyle white;
    SideStyle black;
};

QImage FlatBody(QColor top, QColor bottom) {
    QImage image(kCell, kCell, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, kCell * 0.1, 0, kCell * 0.95);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(image.rect(), gradient);
    return image;
}

// Polished metal: a turned body, bright where the light strikes it.
QImage MetalBody(QColor edge, QColor base, QColor highlight) {
    QImage image(kCell, kCell, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient across(kCell * 0.12, 0, kCell * 0.88, 0);
    across.setColorAt(0.0, edge);
    across.setColorAt(0.28, highlight);
    across.setColorAt(0.42, base);
    across.setColorAt(0.75, Mix(base, edge, 0.55));
    across.setColorAt(0.9, Mix(base, highlight, 0.25));
    across.setColorAt(1.0, edge);
    painter.fillRect(image.rect(), across);
    QLinearGradient down(0, 0, 0, kCell);
    down.setColorAt(0, QColor(255, 255, 255, 40));
    down.setColorAt(0.6, QColor(255, 255, 255, 0));
    down.setColorAt(1, QColor(0, 0, 0, 40));
    painter.fillRect(image.rect(), down);
    return image;
}

QImage WoodBody(const WoodLook& look, std::uint32_t seed) {
    return Wood(QSize(kCell, kCell), kCell * 1.1, look, seed)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A soft shadow below and right of the piece, so it stands on the board.
void DrawShadow(QPainter& painter, const QPainterPath& silhouette) {
    constexpr int kShrink = 8;
    QImage mask(kCell / kShrink, kCell / kShrink, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(1.0 / kShrink, 1.0 / kShrink);
        p.translate(kCell * 0.025, kCell * 0.03);
        p.fillPath(silhouette, QColor(0, 0, 0, 80));
    }
    const QImage blurred =
        mask.scaled(kCell, kCell, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    painter.drawImage(0, 0, blurred);
}

// Light from the upper left over the body, and a little dark at the lower right.
void DrawShading(QPainter& painter, const QPainterPath& silhouette, double strength) {
    if (strength <= 0) return;
    painter.save();
    painter.setClipPath(silhouette);
    QRadialGradient light(kCell * 0.36, kCell * 0.3, kCell * 0.62);
    light.setColorAt(0, QColor(255, 255, 255, static_cast<int>(90 * strength)));
    light.setColorAt(0.55, QColor(255, 255, 255, 0));
    light.setColorAt(1, QColor(0, 0, 0, static_cast<int>(70 * strength)));
    painter.fillRect(QRect(0, 0, kCell, kCell), light);
    painter.restore();
}

QPainterPath Widened(const QPainterPath& path, double width) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setCapStyle(Qt::RoundCap);
    return stroker.createStroke(path).united(path);
}

// Pixels a path covers in the cell.
double Coverage(const QPainterPath& path) {
    QImage mask(kCell, kCell, QImage::Format_Grayscale8);
    mask.fill(0);
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(path, Qt::white);
    p.end();
    double sum = 0;
    for (int y = 0; y < kCell; ++y) {
        const uchar* line = mask.constScanLine(y);
        for (int x = 0; x < kCell; ++x) sum += line[x] / 255.0;
    }
    return sum;
}

// A filled glyph whose holes are wider than lines (some fonts leave the
// king's crown open) would make the black piece look white.
bool HasWideHoles(const PieceOutline& outline) {
    const double body = Coverage(outline.silhouette);
    return body > 0 && (body - Coverage(outline.solid)) / body > 0.12;
}

void DrawPiece(QPainter& painter, const PieceOutline& outline, const SetStyle& set, bool black,
               int kind) {
    const SideStyle& side = black ? set.black : set.white;
    const double pen = set.lineWeight * kCell;
    if (set.shadow) DrawShadow(painter, outline.silhouette);
    const QImage body = side.body(kind);
    if (!black) {
        painter.fillPath(outline.silhouette, QBrush(body));
        DrawShading(painter, outline.silhouette, set.shading);
        painter.fillPath(Widened(outline.outlined, pen), side.line);
    } else if (!set.blackFromFilledGlyphs || HasWideHoles(outline)) {
        painter.fillPath(outline.silhouette, QBrush(body));
        DrawShading(painter, outline.silhouette, set.shading);
        // The outline glyph's lines away from the contour, light on the body.
        QPainterPathStroker band;
        band.setWidth(kCell * 0.11);
        const QPainterPath inside =
            outline.silhouette.subtracted(band.createStroke(outline.silhouette));
        painter.fillPath(Widened(outline.outlined, pen).intersected(inside), side.inner);
        QPainterPathStroker contour;
        contour.setWidth(pen * 2 + kCell * 0.03);
        contour.setJoinStyle(Qt::RoundJoin);
        painter.fillPath(
            contour.createStroke(outline.silhouette)
                .intersected(outline.silhouette.united(contour.createStroke(outline.silhouette))),
            side.line);
    } else {
        // The filled glyph over the colour of the inner lines; its holes show them.
        painter.fillPath(outline.silhouette, side.inner);
        painter.fillPath(outline.solid, QBrush(body));
        painter.save();
        painter.setClipPath(outline.solid);
        DrawShading(painter, outline.silhouette, set.shading);
        painter.restore();
        // The contour in the line colour, wide enough to hide where the two
        // glyphs of the font do not quite meet.
        QPainterPathStroker stroker;
        stroker.setWidth(pen * 2 + kCell * 0.012);
        stroker.setJoinStyle(Qt::RoundJoin);
        painter.fillPath(stroker.createStroke(outline.silhouette), side.line);
    }
}

QImage DrawSet(const std::array<PieceOutline, kPieceKinds>& outlines, const SetStyle& set) {
    QImage sheet(kPieceKinds * kCell + kPieceKinds - 1, 2 * kCell + 1,
                 QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::transparent);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int row = 0; row < 2; ++row) {
        for (int kind = 0; kind < kPieceKinds; ++kind) {
            QImage cell(kCell, kCell, QImage::Format_ARGB32_Premultiplied);
            cell.fill(Qt::transparent);
            QPainter p(&cell);
            p.setRenderHint(QPainter::Antialiasing);
            DrawPiece(p, outlines[kind], set, row == 1, kind);
            p.end();
            painter.drawImage(kind * (kCell + 1), row * (kCell + 1), cell);
        }
    }
    painter.end();
    return sheet.convertToFormat(QImage::Format_ARGB32);
}

std::vector<SetStyle> Sets() {
    const WoodLook boxwood{QColor(238, 204, 150), QColor(196, 146, 86), 5, 1.2, 0.12};
    const WoodLook rosewood{QColor(96, 50, 26), QColor(46, 22, 10), 6, 1.4, 0.14};
    return {
        {"wood.png",
         kFreeSerif,
         {},
         0.010,
         0.8,
         true,
         true,
         {[=](int kind) { return WoodBody(boxwood, 11 + kind); }, QColor(58, 34, 16), {}},
         {[=](int kind) { return WoodBody(rosewood, 31 + kind); }, QColor(36, 18, 8),
          QColor(226, 186, 128)}},
        {"metal.png",
         kDejaVuSans,
         {0.82, 0.93, 0.9},
         0.008,
         0.0,
         true,
         true,
         {[](int) {
              return MetalBody(QColor(150, 160, 174), QColor(206, 214, 226), QColor(252, 253, 255));
          },
          QColor(30, 36, 46),
          {}},
         {[](int) {
              return MetalBody(QColor(16, 18, 24), QColor(50, 58, 70), QColor(112, 124, 144));
          },
          QColor(12, 14, 20), QColor(196, 204, 218)}},
        {"black.png",
         kNotoSymbols,
         {},
         0.006,
         0.0,
         false,
         true,
         {[](int) { return FlatBody(Qt::white, Qt::white); }, Qt::black, {}},
         {[](int) { return FlatBody(QColor(22, 22, 22), QColor(22, 22, 22)); }, Qt::black,
          Qt::white}},
        {"brown.png",
         kNotoSymbols,
         {},
         0.008,
         0.6,
         true,
         true,
         {[](int) { return FlatBody(QColor(255, 244, 222), QColor(238, 214, 176)); },
          QColor(74, 40, 18),
          {}},
         {[](int) { return FlatBody(QColor(150, 86, 46), QColor(112, 60, 30)); },
          QColor(48, 24, 10), QColor(246, 214, 170)}},
    };
}

}  // namespace

bool WritePieceSets(const QDir& assets) {
    if (!assets.mkpath("pieces")) return false;
    bool ok = true;
    for (const SetStyle& set : Sets()) {
        const auto outlines = LoadPieceOutlines(set.font, kCell, set.placement);
        if (!outlines) {
            std::fprintf(stderr,
                         "velmora-art: no chess glyphs in %s (is its font package "
                         "installed?)\n",
                         qPrintable(set.font));
            ok = false;
            continue;
        }
        ok = SaveImage(DrawSet(*outlines, set), assets.filePath(QString("pieces/") + set.file)) &&
             ok;
    }
    return ok;
}

}  // namespace velmora::art
