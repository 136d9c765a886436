/*
 * Painting goes through an off-screen image: paintEvent brings that image up to date, copies the
 * exposed part of it to the window, then lets a subclass draw on top. Two remembered keys decide
 * how much work this takes, one for what the pictures were fetched for and one for what the whole
 * image was drawn for. While both still match, just the squares whose piece or tint changed are
 * drawn again. Calls that change the position or the art alter state and request a repaint; the
 * drawing itself follows in the next paint event.
 */
#include "views/board_wnd.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "views/board_art.h"

namespace velmora::views {

using chess::Square;

// Red sits in the low byte, so 0x02FF0000 is pure blue; the top byte is dropped.
QColor ColorOf(app::ColorRef value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

CBoardWnd::CBoardWnd(const chess::GuiPosition* position, const app::AppConfig& config,
                     BoardArt& art, QWidget* parent)
    : QWidget(parent), position_(position), config_(config), art_(art) {
    // Every pixel is drawn here, from the off-screen board.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CBoardWnd::SetPosition(const chess::GuiPosition* position) {
    position_ = position;
    update();
}

// In a 320 by 320 window squares are 40 pixels, so e2 (file 4, rank 1) starts at (160, 240), or at
// (120, 40) when flipped. PointToSquare inverts this mapping, so the two must change together.
QRect CBoardWnd::SquareRect(Square square) const {
    const int file = chess::FileOf(square), rank = chess::RankOf(square);
    const int column = Flipped() ? 7 - file : file;
    const int row = Flipped() ? rank : 7 - rank;
    const int size = SquareSize();
    const QPoint offset = BoardOffset();
    return {offset.x() + column * size, offset.y() + row * size, size, size};
}

Square CBoardWnd::PointToSquare(QPoint point) const {
    const int size = SquareSize();
    // A window less than 8 pixels wide or high has squares of size 0, which the divisions below
    // could not take.
    if (size <= 0) return chess::NoSquare;
    // A point left of or above the board is off it, not on the first column
    // or row (as truncating division would have it).
    const QPoint offset = BoardOffset();
    const int x = point.x() - offset.x(), y = point.y() - offset.y();
    if (x < 0 || y < 0) return chess::NoSquare;
    const int column = x / size, row = y / size;
    if (column > 7 || row > 7) return chess::NoSquare;
    return Flipped() ? chess::MakeSquare(7 - column, row) : chess::MakeSquare(column, 7 - row);
}

// Rounds to the nearest pixel, so 40 at a ratio of 1.25 becomes 50; the lower bound of 1 keeps
// images from being asked for with no size.
int CBoardWnd::DevicePixels(int logical) const {
    return std::max(1, static_cast<int>(std::lround(logical * devicePixelRatioF())));
}

void CBoardWnd::DrawSquare(QPainter& painter, Square square) {
    EnsureArt();
    const QRect rect = SquareRect(square);
    const int file = chess::FileOf(square), rank = chess::RankOf(square);
    if (config_.boardTheme.IsBitmap() && !boardPicture_.isNull()) {
        const int cell = boardPicture_.width() / 8;
        painter.drawImage(rect, boardPicture_, QRect(file * cell, (7 - rank) * cell, cell, cell));
        return;
    }
    const bool dark = (file + rank) % 2 == 0;
    painter.fillRect(
        rect, ColorOf(dark ? config_.boardTheme.DarkColor() : config_.boardTheme.LightColor()));
}

void CBoardWnd::DrawPiece(QPainter& painter, chess::PieceCode piece, const QRect& rect) {
    EnsureArt();
    // The code indexes an array of 16 pictures, so one outside that range, or one without a
    // picture, draws nothing.
    if (piece <= chess::Empty || piece >= 16 || pieces_[piece].isNull()) return;
    const QImage& image = pieces_[piece];
    const QSizeF size = image.deviceIndependentSize();
    const QPointF at(rect.x() + std::floor((rect.width() - size.width()) / 2),
                     rect.y() + std::floor((rect.height() - size.height()) / 2));
    painter.drawImage(at, image);
}

// The counter is part of both keys, so the next paint fetches pieces and board picture together,
// whichever of the two reloads was called.
void CBoardWnd::ReloadPieces() {
    ++reloads_;
    update();
}

void CBoardWnd::ReloadBoard() {
    ++reloads_;
    update();
}

void CBoardWnd::Redraw() {
    // A default key has square size -1, which no window yields, so the whole layer is rebuilt
    // while the fetched art is kept.
    layerKey_ = {};
    update();
}

chess::PieceCode CBoardWnd::ShownPiece(Square square) const {
    return position_ ? position_->At(square) : chess::Empty;
}

CBoardWnd::LayerKey CBoardWnd::CurrentKey() const {
    LayerKey key;
    key.square = SquareSize();
    key.pieceSet = config_.pieceSet.Index();
    key.board = config_.boardTheme.IsBitmap() ? config_.boardTheme.Index() : -1;
    key.flipped = Flipped();
    key.dark = config_.boardTheme.DarkColor();
    key.light = config_.boardTheme.LightColor();
    key.ratio = devicePixelRatioF();
    key.size = size();
    key.reloads = reloads_;
    return key;
}

// DrawSquare and DrawPiece call this as well, so they find matching art even outside a layer
// update; with an unchanged key it returns at once.
void CBoardWnd::EnsureArt() {
    ArtKey key;
    key.square = SquareSize();
    key.pieceSet = config_.pieceSet.Index();
    key.board = config_.boardTheme.IsBitmap() ? config_.boardTheme.Index() : -1;
    key.ratio = devicePixelRatioF();
    key.reloads = reloads_;
    if (key == artKey_) return;
    artKey_ = key;
    const int pixels = DevicePixels(key.square);
    pieces_ = art_.Pieces(key.pieceSet, pixels);
    for (QImage& image : pieces_) {
        if (!image.isNull()) image.setDevicePixelRatio(key.ratio);
    }
    boardPicture_ = key.board >= 0 ? art_.Board(key.board, pixels) : QImage();
}

void CBoardWnd::UpdateBoardLayer() {
    const LayerKey key = CurrentKey();
    // Must be worked out before layerKey_ is overwritten below. When it is true the old
    // layerContent_ entries are ignored, since the new image holds none of those squares.
    const bool all = !(key == layerKey_);
    EnsureArt();
    if (all) {
        layer_ = QImage(DevicePixels(width()), DevicePixels(height()),
                        QImage::Format_ARGB32_Premultiplied);
        layer_.setDevicePixelRatio(key.ratio);
        layer_.fill(palette().color(QPalette::Window));
        layerKey_ = key;
    }
    const int size = SquareSize();
    if (size <= 0) return;
    QPainter painter(&layer_);
    for (Square square = 0; square < chess::BoardCells; ++square) {
        if (!chess::OnBoard(square)) continue;
        const chess::PieceCode piece = ShownPiece(square);
        const bool tint = Highlighted(square);
        const int content = piece + (tint ? 256 : 0);
        if (!all && content == layerContent_[square]) continue;
        layerContent_[square] = content;
        const QRect rect = SquareRect(square);
        // The ground goes first because it wipes the old piece and keeps the translucent tint from
        // building up over repeated draws. The piece goes last, so the tint does not colour it.
        DrawSquare(painter, square);
        if (tint) {
            painter.fillRect(rect, QColor(255, 214, 0, 96));
            painter.setPen(QPen(QColor(200, 150, 0), std::max(1, size / 24)));
            const int inset = std::max(1, size / 48);
            painter.drawRect(rect.adjusted(inset, inset, -inset - 1, -inset - 1));
        }
        if (piece != chess::Empty) DrawPiece(painter, piece, rect);
    }
}

void CBoardWnd::paintEvent(QPaintEvent* event) {
    UpdateBoardLayer();
    QPainter painter(this);
    const QRect area = event->rect();
    const qreal ratio = layer_.devicePixelRatio();
    // The source rectangle counts layer pixels while `area` is logical: at a ratio of 2, an area
    // at x 10 and 20 wide reads from x 20, 40 wide.
    painter.drawImage(
        area, layer_,
        QRectF(area.x() * ratio, area.y() * ratio, area.width() * ratio, area.height() * ratio));
    PaintOverlay(painter, area);
}

}  // namespace velmora::views
