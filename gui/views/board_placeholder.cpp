/*
 * Draws the board from the shared position and turns left clicks into moves. One click selects a
 * piece of the side to move and a second tries the move; a legal one goes to the move path, which
 * was handed in with the position. Painting and hit-testing share SquareSize, Origin and the flip
 * setting, so a change to one mapping must be made in the other. The selection and the arrow are
 * the widget's own state; the rest is read afresh at each paint.
 */
#include "views/board_placeholder.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "dialogs/dialog_service.h"

namespace velmora::views {
namespace {

// Red sits in the lowest byte: 0x00112233 gives red 0x33, green 0x22 and blue 0x11.
QColor FromColorRef(app::ColorRef colour) {
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// The filled glyphs of the Unicode chess block, drawn in each side's colour.
QString Glyph(chess::PieceCode piece) {
    switch (chess::KindOf(piece)) {
        case chess::King:
            return QStringLiteral("\u265A");
        case chess::Queen:
            return QStringLiteral("\u265B");
        case chess::Rook:
            return QStringLiteral("\u265C");
        case chess::Bishop:
            return QStringLiteral("\u265D");
        case chess::Knight:
            return QStringLiteral("\u265E");
        case chess::Pawn:
            return QStringLiteral("\u265F");
        default:
            return {};
    }
}

// Testing both ends needs no colour: a pawn cannot go back to its own first rank, and the
// position's move check turns such a try down.
bool IsLastRank(chess::Square square) {
    return chess::RankOf(square) == 0 || chess::RankOf(square) == 7;
}

}  // namespace

CBoardPlaceholder::CBoardPlaceholder(QWidget* parent, chess::GuiPosition& position,
                                     const app::AppConfig& config, MovePath& movePath,
                                     dialogs::DialogService& dialogs,
                                     std::function<bool()> engineThinking,
                                     std::function<void()> beep)
    : QWidget(parent),
      position_(position),
      config_(config),
      movePath_(movePath),
      dialogs_(dialogs),
      engineThinking_(std::move(engineThinking)),
      beep_(std::move(beep)) {
    setMinimumSize(64, 64);
    setFocusPolicy(Qt::NoFocus);
}

int CBoardPlaceholder::SquareSize() const {
    // The shorter side decides: 500 by 430 gives 430 / 8 = 53. The minimum of 1 keeps
    // PointToSquare from dividing by zero.
    return std::max(1, std::min(width(), height()) / 8);
}

QPoint CBoardPlaceholder::Origin() const {
    // Centres the board and leaves the rest as margin: squares of 53 make a board of 424, so in
    // 500 by 430 it starts at (38, 3).
    const int size = SquareSize() * 8;
    return {(width() - size) / 2, (height() - size) / 2};
}

QRect CBoardPlaceholder::SquareRect(chess::Square square) const {
    const int size = SquareSize();
    const int file = chess::FileOf(square), rank = chess::RankOf(square);
    // Rows count from the top, ranks from the bottom. File 4, rank 3 lands in column 4, row 4, or
    // with the board flipped in column 3, row 3.
    const int column = config_.flipBoard ? 7 - file : file;
    const int row = config_.flipBoard ? rank : 7 - rank;
    return {Origin().x() + column * size, Origin().y() + row * size, size, size};
}

chess::Square CBoardPlaceholder::PointToSquare(const QPoint& point) const {
    const int size = SquareSize();
    const QPoint p = point - Origin();
    // Must come before the division, which rounds towards zero: -5 / 53 is 0, and a click in the
    // left margin would count as column 0.
    if (p.x() < 0 || p.y() < 0) return chess::NoSquare;
    const int column = p.x() / size, row = p.y() / size;
    if (column > 7 || row > 7) return chess::NoSquare;
    const int file = config_.flipBoard ? 7 - column : column;
    const int rank = config_.flipBoard ? row : 7 - row;
    return chess::MakeSquare(file, rank);
}

// Drops the arrow and the selection, which belong to the position before the move, and repaints at
// once instead of waiting for the event loop. The squares come from position_, not from the
// arguments.
void CBoardPlaceholder::ShowMove(const chess::GuiMove&, bool) {
    ClearMarks();
    selected_ = chess::NoSquare;
    repaint();
}

void CBoardPlaceholder::DrawArrow(chess::Square from, chess::Square to, const QColor& colour) {
    arrow_ = Arrow{from, to, colour};
    update();
}

void CBoardPlaceholder::MarkThreats() {
    update();
}

void CBoardPlaceholder::ClearMarks() {
    if (!arrow_) return;
    arrow_.reset();
    update();
}

void CBoardPlaceholder::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const app::BoardTheme& theme = config_.boardTheme;
    const QColor dark = FromColorRef(theme.DarkColor());
    const QColor light = FromColorRef(theme.LightColor());
    QFont font = painter.font();
    font.setPixelSize(SquareSize() * 4 / 5);
    painter.setFont(font);
    for (int rank = 0; rank < 8; ++rank) {
        for (int file = 0; file < 8; ++file) {
            const chess::Square square = chess::MakeSquare(file, rank);
            const QRect rect = SquareRect(square);
            // File 0, rank 0 has an even sum and is dark, as a1 must be.
            painter.fillRect(rect, (file + rank) % 2 == 0 ? dark : light);
            if (square == selected_) painter.fillRect(rect, QColor(255, 255, 0, 90));
            const chess::PieceCode piece = position_.At(square);
            if (piece == chess::Empty) continue;
            // Each glyph filled in its side's colour with an outline in the
            // other, so both sides read on both square colours.
            QPainterPath path;
            const QString glyph = Glyph(piece);
            const QRectF bounds = QFontMetricsF(font).boundingRect(glyph);
            // The bounds are relative to the text's baseline origin, and bounds.y() is usually
            // negative. Subtracting both offsets centres the glyph's box, not its origin, on the
            // square.
            const QPointF at(rect.center().x() - bounds.width() / 2 - bounds.x(),
                             rect.center().y() - bounds.height() / 2 - bounds.y());
            path.addText(at, font, glyph);
            const bool black = chess::IsBlackPiece(piece);
            painter.setPen(QPen(black ? Qt::white : Qt::black, std::max(1.0, rect.width() / 30.0)));
            painter.setBrush(black ? Qt::black : Qt::white);
            painter.drawPath(path);
        }
    }
    // Drawn after the squares so that no later square or piece covers the line.
    if (arrow_) {
        const QPointF from = SquareRect(arrow_->from).center();
        const QPointF to = SquareRect(arrow_->to).center();
        painter.setPen(QPen(arrow_->colour, SquareSize() / 6.0, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(from, to);
    }
}

// Fills `move` and returns true when the move is legal and leaves the mover's king safe. On false
// the contents of `move` must not be used.
bool CBoardPlaceholder::TryMove(chess::Square from, chess::Square to, chess::GuiMove& move) {
    chess::PieceCode promotion = 0;
    if (chess::IsPawnCode(position_.At(from)) && IsLastRank(to)) {
        // Tries the move as a queen promotion first, so the player is not asked to choose a piece
        // for a move that cannot be played. The chosen piece does not affect whether the king is
        // left safe.
        chess::GuiMove probe;
        if (!position_.TryMove(from, to, chess::Queen, probe) || !position_.LeavesKingSafe(probe))
            return false;
        promotion = dialogs_.Promotion(position_.whiteToMove != 0, position_);
        // 0 is the dialog's answer for no choice; the move is then given up.
        if (promotion == 0) return false;
    }
    if (!position_.TryMove(from, to, promotion, move)) return false;
    return position_.LeavesKingSafe(move);
}

void CBoardPlaceholder::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Input is refused while the engine thinks, before the marks or the selection are touched.
    // Both callbacks may be empty.
    if (engineThinking_ && engineThinking_()) {
        if (beep_) beep_();
        return;
    }
    const chess::Square square = PointToSquare(event->position().toPoint());
    if (square == chess::NoSquare) return;
    ClearMarks();
    const chess::PieceCode piece = position_.At(square);
    const bool ownPiece = piece != chess::Empty && chess::ColourOf(piece) == position_.SideToMove();
    if (selected_ != chess::NoSquare && selected_ != square) {
        chess::GuiMove move;
        const chess::Square from = selected_;
        if (TryMove(from, square, move)) {
            // Cleared before the move is sent, so whatever the move path sets off finds no stale
            // selection here.
            selected_ = chess::NoSquare;
            update();
            movePath_.SendUserMove(move);
            return;
        }
        // A failed move onto another piece of the same side is taken as a change of mind and falls
        // through to select that piece. Any other failed target beeps and clears the selection.
        if (!ownPiece) {
            if (beep_) beep_();
            selected_ = chess::NoSquare;
            update();
            return;
        }
    }
    // Also reached by a first click and by a click on the selected square, which stays selected.
    // An empty square or an opposing piece selects nothing.
    selected_ = ownPiece ? square : chess::NoSquare;
    update();
}

}  // namespace velmora::views
