// The outlines of the six chess pieces, taken from the chess glyphs of a font
// file (U+2654 to U+265F) and placed in a square cell of a given size.
#pragma once

#include <QPainterPath>
#include <QString>
#include <array>
#include <optional>

namespace velmora::art {

// Columns of a piece picture, in this order: pawn, knight, bishop, rook,
// queen, king.
inline constexpr int kPieceKinds = 6;

struct PieceOutline {
    QPainterPath outlined;    // the outline glyph: contour and inner lines, holes between
    QPainterPath solid;       // the filled glyph: the inner lines are holes in it
    QPainterPath silhouette;  // the outline glyph with its holes filled
};

// The contours of `glyph` that lie inside no other contour, filled: the
// glyph without its holes and inner lines.
QPainterPath Silhouette(const QPainterPath& glyph);

struct GlyphPlacement {
    double height = 0.84;   // the tallest piece, as a part of the cell
    double bottom = 0.925;  // where the pieces stand, as a part of the cell from the top
    double maxWidth = 0.9;  // the widest piece at most
};

// Every piece of the font in a cell of `cell` pixels, all at one scale and on
// one base line, each centred across. Empty when the file cannot be read or
// lacks a chess glyph.
std::optional<std::array<PieceOutline, kPieceKinds>> LoadPieceOutlines(
    const QString& fontFile, double cell, const GlyphPlacement& placement = {});

}  // namespace velmora::art
