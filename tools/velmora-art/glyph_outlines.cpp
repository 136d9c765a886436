/*
 * Reads chess glyphs from a font file and fits them into a square cell, giving each piece three
 * paths that line up with each other. LoadPieceOutlines works in two passes: the first collects
 * the glyphs and the extremes of their boxes, the second places them with the one scale derived
 * from those extremes. Silhouette then runs on the placed outline glyph.
 */
#include "glyph_outlines.h"

#include <QRawFont>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace velmora::art {
namespace {

// Unicode code points of the outline glyphs in column order; the filled ones
// are six further on.
constexpr std::array<char32_t, kPieceKinds> kOutlineGlyphs = {0x2659, 0x2658, 0x2657,
                                                              0x2656, 0x2655, 0x2654};

// Shoelace formula; the absolute value drops the winding direction, so holes and outer contours
// compare by size alone.
double Area(const QPolygonF& polygon) {
    double twice = 0;
    for (int i = 0; i < polygon.size(); ++i) {
        const QPointF& a = polygon[i];
        const QPointF& b = polygon[(i + 1) % polygon.size()];
        twice += a.x() * b.y() - b.x() * a.y();
    }
    return std::abs(twice) / 2;
}

}  // namespace

QPainterPath Silhouette(const QPainterPath& glyph) {
    const QList<QPolygonF> contours = glyph.toSubpathPolygons();
    QPainterPath result;
    result.setFillRule(Qt::WindingFill);
    for (int i = 0; i < contours.size(); ++i) {
        bool inner = false;
        for (int j = 0; j < contours.size() && !inner; ++j) {
            // One point is enough to test as long as contours do not cross. The area test stops a
            // smaller contour from counting as the container of a larger one.
            inner = j != i && Area(contours[j]) > Area(contours[i]) &&
                    contours[j].containsPoint(contours[i].first(), Qt::OddEvenFill);
        }
        if (!inner) {
            QPainterPath contour;
            contour.addPolygon(contours[i]);
            contour.closeSubpath();
            result = result.united(contour);
        }
    }
    return result.simplified();
}

namespace {

QPainterPath GlyphPath(const QRawFont& font, char32_t codePoint) {
    const QList<quint32> indexes = font.glyphIndexesForString(QString::fromUcs4(&codePoint, 1));
    // Index 0 is the font's glyph for missing characters, so it counts as not found.
    if (indexes.isEmpty() || indexes.first() == 0) return {};
    return font.pathForGlyph(indexes.first());
}

}  // namespace

std::optional<std::array<PieceOutline, kPieceKinds>> LoadPieceOutlines(
    const QString& fontFile, double cell, const GlyphPlacement& placement) {
    // Outlines are taken at a large size and scaled, so no hinting shows.
    const QRawFont font(fontFile, 1000.0, QFont::PreferNoHinting);
    if (!font.isValid()) return std::nullopt;

    std::array<PieceOutline, kPieceKinds> pieces;
    // y grows downwards, so the lowest edge is the largest bottom; it starts far below zero
    // because glyph bottoms may be negative.
    double tallest = 0, widest = 0, lowest = -1e9;
    for (int kind = 0; kind < kPieceKinds; ++kind) {
        pieces[kind].outlined = GlyphPath(font, kOutlineGlyphs[kind]);
        pieces[kind].solid = GlyphPath(font, kOutlineGlyphs[kind] + 6);
        if (pieces[kind].outlined.isEmpty() || pieces[kind].solid.isEmpty()) return std::nullopt;
        const QRectF box = pieces[kind].outlined.boundingRect();
        tallest = std::max(tallest, box.height());
        widest = std::max(widest, box.width());
        lowest = std::max(lowest, box.bottom());
    }
    // The tighter limit wins: with a cell of 100 and the default placement, a tallest of 700
    // allows 0.12 and a widest of 800 allows 0.1125, so 0.1125 is used.
    const double scale =
        std::min(placement.height * cell / tallest, placement.maxWidth * cell / widest);
    for (auto& piece : pieces) {
        const QRectF box = piece.outlined.boundingRect();
        QTransform place;
        place.translate(cell / 2, placement.bottom * cell);
        place.scale(scale, scale);
        // Points pass through these steps in reverse: moved to the origin, scaled, then moved into
        // the cell. Using the shared lowest edge, not the piece's own, keeps one base line.
        place.translate(-box.center().x(), -lowest);
        piece.outlined = place.map(piece.outlined);
        piece.solid = place.map(piece.solid);
        piece.silhouette = Silhouette(piece.outlined);
    }
    return pieces;
}

}  // namespace velmora::art
