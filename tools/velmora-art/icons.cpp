// The tool bar icons (64 pixels and twice that for dense screens, each
// drawn at its own size rather than scaled) and the program icon.
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRawFont>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "art_output.h"
#include "glyph_outlines.h"

namespace velmora::art {
namespace {

// Every icon is drawn in a 64-unit square.
using IconPainter = std::function<void(QPainter&)>;

const QColor kInk(47, 59, 69);
const QColor kInkLight(86, 104, 118);
const QColor kBlue(45, 111, 181);
const QColor kGreen(46, 157, 87);
const QColor kOrange(230, 126, 34);

// The two arguments are y coordinates in the units of the shape being filled, so pass the shape's
// own top and bottom to get the full range of the gradient.
QBrush InkBrush(double top, double bottom) {
    QLinearGradient g(0, top, 0, bottom);
    g.setColorAt(0, kInkLight);
    g.setColorAt(1, kInk);
    return g;
}

// Scales the painter so that the 64-unit drawing fills the image: at 128 pixels the factor is 2
// and a pen of 2.5 units becomes 5 pixels wide. Painting is done in premultiplied format, and the
// result is converted to plain ARGB after the painter has ended.
QImage Render(const IconPainter& draw, int pixels) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(pixels / 64.0, pixels / 64.0);
    draw(painter);
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// An arrow pointing right, from x 8 to 56.
QPainterPath ArrowRight() {
    // The shape is symmetric about y 32, the middle of the icon: the shaft runs from 25 to 39 and
    // the head from 12 to 52.
    QPainterPath path;
    path.moveTo(8, 25);
    path.lineTo(30, 25);
    path.lineTo(30, 12);
    path.lineTo(57, 32);
    path.lineTo(30, 52);
    path.lineTo(30, 39);
    path.lineTo(8, 39);
    path.closeSubpath();
    return path;
}

void DrawArrow(QPainter& p, bool left) {
    p.save();
    if (left) {
        // Together these map x to 64 - x, so the shaft's end at 8 lands on 56. The restore below
        // keeps the mirroring from reaching later drawing.
        p.translate(64, 0);
        p.scale(-1, 1);
    }
    p.setPen(QPen(kInk.darker(130), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(InkBrush(12, 52));
    p.drawPath(ArrowRight());
    p.restore();
}

void DrawComputerMove(QPainter& p) {
    // A chip with its pins, and the sign for "play now" on it.
    p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap));
    // Pins sit at 20, 28, 36 and 44, centred on 32, and each ends on the edge of the chip's body
    // at 12 or 52. The body is drawn afterwards, so its outline covers their inner ends.
    for (int i = 0; i < 4; ++i) {
        const double at = 20 + i * 8;
        p.drawLine(QPointF(at, 5), QPointF(at, 12));
        p.drawLine(QPointF(at, 52), QPointF(at, 59));
        p.drawLine(QPointF(5, at), QPointF(12, at));
        p.drawLine(QPointF(52, at), QPointF(59, at));
    }
    QLinearGradient g(0, 12, 0, 52);
    g.setColorAt(0, kBlue.lighter(125));
    g.setColorAt(1, kBlue.darker(115));
    p.setPen(QPen(kInk, 2.5));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(12, 12, 40, 40), 6, 6);
    QPainterPath play;
    play.moveTo(26, 21);
    play.lineTo(42, 32);
    play.lineTo(26, 43);
    play.closeSubpath();
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawPath(play);
}

void DrawAnalysis(QPainter& p) {
    // A magnifying glass over a rising line.
    p.setPen(QPen(kInk, 9, Qt::SolidLine, Qt::RoundCap));
    // The handle goes first so that the lens covers its inner end: the circle around (27, 27) with
    // radius 19 crosses the diagonal near (40.4, 40.4).
    p.drawLine(QPointF(40, 40), QPointF(56, 56));
    // Centred up and to the left of the lens's own middle, which puts the bright spot off centre.
    QRadialGradient glass(22, 20, 26);
    glass.setColorAt(0, QColor(255, 255, 255));
    glass.setColorAt(1, QColor(205, 225, 240));
    p.setPen(QPen(kInk, 5));
    p.setBrush(glass);
    p.drawEllipse(QPointF(27, 27), 19, 19);
    p.setPen(QPen(kGreen, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath line;
    line.moveTo(15, 34);
    line.lineTo(23, 27);
    line.lineTo(29, 31);
    line.lineTo(39, 19);
    p.drawPath(line);
}

// The top left cell is light, since r + c is 0 there. The cell side comes from the width alone, so
// the area has to be square: 28 units with 4 cells gives cells of 7.
void DrawChecker(QPainter& p, const QRectF& area, int cells, QColor dark, QColor light) {
    const double side = area.width() / cells;
    for (int r = 0; r < cells; ++r) {
        for (int c = 0; c < cells; ++c) {
            p.fillRect(QRectF(area.x() + c * side, area.y() + r * side, side, side),
                       (r + c) % 2 ? dark : light);
        }
    }
}

void DrawLayout(QPainter& p) {
    // A window: the board at the left, a column of text at its right.
    p.setPen(QPen(kInk, 3));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(5, 9, 54, 46), 4, 4);
    // Inset by 1.5, half the frame's pen, so the title strip fills the inside from 6.5 to 57.5
    // without covering the frame.
    p.fillRect(QRectF(6.5, 10.5, 51, 7), kInkLight);
    DrawChecker(p, QRectF(10, 22, 28, 28), 4, QColor(120, 140, 160), QColor(226, 232, 238));
    p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 4; ++i) {
        // Gives lines at 25, 32.5, 40 and 47.5, ending in turn at 54 and 50 like ragged text.
        const double y = 25 + i * 7.5;
        p.drawLine(QPointF(43, y), QPointF(i % 2 ? 50 : 54, y));
    }
}

void DrawFlipBoard(QPainter& p) {
    // A board with two arrows turning round it.
    DrawChecker(p, QRectF(18, 18, 28, 28), 4, kInk, QColor(232, 236, 240));
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(18, 18, 28, 28));
    p.setPen(QPen(kOrange, 5, Qt::SolidLine, Qt::FlatCap));
    const QRectF ring(7, 7, 50, 50);
    // Qt takes arc angles in sixteenths of a degree, counterclockwise from three o'clock. The arcs
    // run from 100 to 220 degrees and from 280 to 400, which is 40 again; the calls to head use
    // those two end angles.
    p.drawArc(ring, 100 * 16, 120 * 16);
    p.drawArc(ring, 280 * 16, 120 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(kOrange);
    // Arrow heads at the ends of the arcs, pointing along them.
    auto head = [&](double degrees, bool forward) {
        const double a = degrees * M_PI / 180;
        // A point on the ring, whose centre is 32 and radius 25; the sine is subtracted because y
        // grows downwards.
        const QPointF at(32 + 25 * std::cos(a), 32 - 25 * std::sin(a));
        const QPointF along =
            forward ? QPointF(std::sin(a), std::cos(a)) : QPointF(-std::sin(a), -std::cos(a));
        const QPointF across(std::cos(a), -std::sin(a));
        QPainterPath tip;
        tip.moveTo(at + along * 9);
        tip.lineTo(at + across * 7);
        tip.lineTo(at - across * 7);
        tip.closeSubpath();
        p.drawPath(tip);
    };
    head(220, true);
    head(40, true);
}

void DrawHint(QPainter& p) {
    // A light bulb.
    QRadialGradient glass(28, 20, 24);
    glass.setColorAt(0, QColor(255, 250, 200));
    glass.setColorAt(0.6, QColor(255, 215, 64));
    glass.setColorAt(1, QColor(240, 170, 20));
    QPainterPath bulb;
    // The outline starts and ends at the neck, x 23 and 41, which matches the 18-unit width of the
    // socket drawn below it.
    bulb.moveTo(23, 42);
    bulb.cubicTo(23, 34, 12, 31, 12, 21);
    bulb.cubicTo(12, 11, 21, 4, 32, 4);
    bulb.cubicTo(43, 4, 52, 11, 52, 21);
    bulb.cubicTo(52, 31, 41, 34, 41, 42);
    bulb.closeSubpath();
    p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(glass);
    p.drawPath(bulb);
    p.setBrush(QColor(150, 160, 170));
    p.drawRoundedRect(QRectF(23, 43, 18, 11), 2, 2);
    p.setPen(QPen(kInk, 2));
    p.drawLine(QPointF(24, 48.5), QPointF(40, 48.5));
    p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(27, 58), QPointF(37, 58));
    p.setPen(QPen(QColor(255, 255, 255, 200), 3, Qt::SolidLine, Qt::RoundCap));
    // A glint from 100 to 170 degrees, so in the upper left part of the glass.
    p.drawArc(QRectF(18, 10, 18, 18), 100 * 16, 70 * 16);
}

// The program's icon: a white knight on a dark green tile with a corner of
// a board behind it.
QImage ProgramIcon(int pixels, const QPainterPath& knight, const QPainterPath& lines) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(pixels / 256.0, pixels / 256.0);
    const QRectF tile(8, 8, 240, 240);
    QLinearGradient ground(0, 8, 0, 248);
    ground.setColorAt(0, QColor(38, 110, 96));
    ground.setColorAt(1, QColor(18, 62, 56));
    QPainterPath shape;
    shape.addRoundedRect(tile, 44, 44);
    p.fillPath(shape, ground);
    p.save();
    p.setClipPath(shape);
    // Four cells of 60 span the tile's 240 units across. Downwards only the first two rows lie on
    // the tile, which ends at 248; the clip cuts off the rest and follows the rounded corners.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if ((r + c) % 2)
                p.fillRect(QRectF(8 + c * 60, 128 + r * 60, 60, 60), QColor(255, 255, 255, 22));
        }
    }
    p.restore();
    const QRectF box = knight.boundingRect();
    // Fits the longer side of the knight to 170 of the 256 units: a box 850 high gives 0.2. With
    // the translation below, the centre of the box lands on (128, 132).
    const double scale = 170 / std::max(box.width(), box.height());
    p.translate(128 - box.center().x() * scale, 132 - box.center().y() * scale);
    p.scale(scale, scale);
    // The pen is scaled along with the glyph, so dividing by the scale keeps the outline 14 icon
    // units wide whatever the font's size. In the 16 pixel icon that is just under one pixel.
    p.setPen(QPen(QColor(10, 30, 28), 14 / scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The gradient too is in glyph coordinates, hence the box's own top and bottom.
    QLinearGradient ivory(0, box.top(), 0, box.bottom());
    ivory.setColorAt(0, QColor(255, 255, 255));
    ivory.setColorAt(1, QColor(226, 232, 228));
    p.setBrush(ivory);
    p.drawPath(knight);
    // The eye and the mane, where there are pixels enough to show them.
    if (pixels >= 48) p.fillPath(lines, QColor(10, 30, 28));
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

// Draws the tool icons first and the program icons after them, so a missing font fails the call
// but leaves the tool icons already saved. A failed save does not stop the rest; it only turns the
// result false.
bool WriteIcons(const QDir& assets) {
    if (!assets.mkpath("icons")) return false;
    const std::vector<std::pair<const char*, IconPainter>> tools = {
        {"back", [](QPainter& p) { DrawArrow(p, true); }},
        {"forward", [](QPainter& p) { DrawArrow(p, false); }},
        {"computer-move", DrawComputerMove},
        {"analysis", DrawAnalysis},
        {"layout", DrawLayout},
        {"flip-board", DrawFlipBoard},
        {"hint", DrawHint},
    };
    bool ok = true;
    for (const auto& [name, draw] : tools) {
        // The save stands before ok on purpose: the other way round, one failure would skip all
        // later saves.
        ok = SaveImage(Render(draw, 64), assets.filePath(QString("icons/%1.png").arg(name))) && ok;
        ok = SaveImage(Render(draw, 128), assets.filePath(QString("icons/%1@2x.png").arg(name))) &&
             ok;
    }
    const QRawFont font(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), 1000.0,
                        QFont::PreferNoHinting);
    const char32_t knightGlyph = 0x2658;
    const QList<quint32> glyph = font.glyphIndexesForString(QString::fromUcs4(&knightGlyph, 1));
    if (!font.isValid() || glyph.isEmpty() || glyph.first() == 0) {
        std::fprintf(stderr,
                     "velmora-art: no knight in DejaVu Sans (is fonts-dejavu-core "
                     "installed?)\n");
        return false;
    }
    // The outline glyph: its silhouette in ivory, its inner lines dark.
    const QPainterPath outlined = font.pathForGlyph(glyph.first());
    // Computed once and shared by the sizes below; ProgramIcon scales it for each.
    const QPainterPath knight = Silhouette(outlined);
    for (int pixels : {256, 128, 64, 48, 32, 16}) {
        // The largest size carries no number; 64, for example, becomes icons/velmora-64.png.
        const QString name = pixels == 256 ? QString("icons/velmora.png")
                                           : QString("icons/velmora-%1.png").arg(pixels);
        ok = SaveImage(ProgramIcon(pixels, knight, outlined), assets.filePath(name)) && ok;
    }
    return ok;
}

}  // namespace velmora::art
