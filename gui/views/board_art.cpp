/*
 * Supplies piece and board pictures at the size a window asks for. A request first searches a
 * short list of recently used sizes; on a miss the source picture is decoded, if that was not
 * tried before, then cut or scaled, and the result is put at the front of the list. Piece sets
 * that cannot be read are drawn from font glyphs, while boards give a null image. The lists and
 * sources change on lookups without any locking, so one object belongs to one thread at a time.
 */
#include "views/board_art.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QtDebug>
#include <utility>

namespace velmora::views {
namespace {

// Limit for each of the two lists separately. A seventh size pushes out the one unused for
// longest.
constexpr std::size_t kKeptSizes = 6;

constexpr std::array<const char*, BoardArt::kSetCount> kSetFiles = {
    "pieces/wood.png", "pieces/metal.png", "pieces/black.png", "pieces/brown.png"};
constexpr std::array<const char*, BoardArt::kPictureBoards> kBoardFiles = {"boards/wood.jpg",
                                                                           "boards/marble.jpg"};

// Column of a piece kind in a piece picture.
int Column(chess::PieceCode kind) {
    switch (kind) {
        case chess::Pawn:
            return 0;
        case chess::Knight:
            return 1;
        case chess::Bishop:
            return 2;
        case chess::Rook:
            return 3;
        case chess::Queen:
            return 4;
        // The king, and also any code that is not a piece kind.
        default:
            return 5;
    }
}

constexpr std::array<chess::PieceCode, 6> kKinds = {chess::Pawn, chess::Knight, chess::Bishop,
                                                    chess::Rook, chess::Queen,  chess::King};

}  // namespace

QString BoardArt::PieceSetFile(int set) {
    return set >= 0 && set < kSetCount ? QString(kSetFiles[set]) : QString();
}

QString BoardArt::BoardFile(int board) {
    return board >= 0 && board < kPictureBoards ? QString(kBoardFiles[board]) : QString();
}

BoardArt::BoardArt(QString assetsDir) : assetsDir_(std::move(assetsDir)) {}

// Does not trigger a load: it reports what an earlier Pieces call found.
bool BoardArt::PieceSetLoaded(int set) const {
    return set >= 0 && set < kSetCount && !pieceSources_[set].isNull();
}

const QImage& BoardArt::PieceSource(int set) {
    // The flag is set before reading, so a bad file is tried and warned about once, not at each
    // repaint. The index is not checked here; Pieces has already brought it into range.
    if (!pieceTried_[set]) {
        pieceTried_[set] = true;
        const QString path = assetsDir_ + '/' + PieceSetFile(set);
        QImage image(path);
        // The cells must hold a piece each: (w - 5) / 6 by (h - 1) / 2.
        if (image.isNull() || image.width() < 6 * 8 + 5 || image.height() < 2 * 8 + 1) {
            qWarning("Velmora: cannot read the piece set %s", qPrintable(path));
        } else {
            pieceSources_[set] = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
    }
    return pieceSources_[set];
}

const QImage& BoardArt::BoardSource(int board) {
    if (!boardTried_[board]) {
        boardTried_[board] = true;
        const QString path = assetsDir_ + '/' + BoardFile(board);
        QImage image(path);
        if (image.isNull() || image.width() < 8 || image.height() < 8) {
            qWarning("Velmora: cannot read the board %s", qPrintable(path));
        } else {
            boardSources_[board] = image.convertToFormat(QImage::Format_RGB32);
        }
    }
    return boardSources_[board];
}

std::array<QImage, 16> BoardArt::CutPieces(int set, int pixels) {
    const QImage& source = PieceSource(set);
    if (source.isNull()) return FallbackPieces(pixels);
    // Five gaps of one pixel lie between six columns, and one between the two rows. A picture 605
    // wide has cells of 100, and the knight's, column 1, starts at x = 101.
    const int cellWidth = (source.width() - 5) / 6;
    const int cellHeight = (source.height() - 1) / 2;
    std::array<QImage, 16> images;
    for (int row = 0; row < 2; ++row) {
        for (chess::PieceCode kind : kKinds) {
            const QRect cell(Column(kind) * (cellWidth + 1), row * (cellHeight + 1), cellWidth,
                             cellHeight);
            // Area-averaging down from the large cell: crisp at any size.
            images[kind | (row ? chess::BlackBit : 0)] = source.copy(cell).scaled(
                pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
    }
    return images;
}

// Pieces from the chess glyphs of whatever font the desktop has, when the
// shipped set cannot be read.
std::array<QImage, 16> BoardArt::FallbackPieces(int pixels) const {
    std::array<QImage, 16> images;
    QFont font("DejaVu Sans");
    font.setPixelSize(std::max(1, pixels * 4 / 5));
    for (int black = 0; black < 2; ++black) {
        for (chess::PieceCode kind : kKinds) {
            QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            // The filled glyphs run downwards from the pawn: 0x265F - 0 is the pawn, 0x265F - 5 =
            // 0x265A the king. Both colours use them and differ in brush and outline.
            const char32_t glyph = static_cast<char32_t>(0x265F - Column(kind));
            QPainterPath path;
            path.addText(0, 0, font, QString::fromUcs4(&glyph, 1));
            const QRectF box = path.boundingRect();
            // The path was laid out from a baseline at (0, 0), so its box is moved until its
            // centre meets the image's centre.
            painter.translate(pixels / 2.0 - box.center().x(), pixels / 2.0 - box.center().y());
            painter.setPen(QPen(black ? Qt::white : Qt::black, std::max(1.0, pixels / 30.0)));
            painter.setBrush(black ? Qt::black : Qt::white);
            painter.drawPath(path);
            painter.end();
            images[kind | (black ? chess::BlackBit : 0)] = image;
        }
    }
    return images;
}

std::array<QImage, 16> BoardArt::Pieces(int set, int pixels) {
    // Corrected before the search, so a bad set number shares the entries of set 0 and a size of 0
    // is kept as 1.
    if (set < 0 || set >= kSetCount) set = 0;
    pixels = std::max(1, pixels);
    for (auto it = pieces_.begin(); it != pieces_.end(); ++it) {
        if (it->set == set && it->pixels == pixels) {
            if (it != pieces_.begin()) {
                // Moved out before the erase and put back in front, which keeps the list ordered
                // from latest to oldest use.
                ScaledPieces found = std::move(*it);
                pieces_.erase(it);
                pieces_.push_front(std::move(found));
            }
            return pieces_.front().images;
        }
    }
    // Glyph pieces from a failed set are kept here too, so they are not redrawn for each request.
    pieces_.push_front({set, pixels, CutPieces(set, pixels)});
    if (pieces_.size() > kKeptSizes) pieces_.pop_back();
    return pieces_.front().images;
}

QImage BoardArt::Board(int board, int square) {
    if (board < 0 || board >= kPictureBoards || square <= 0) return {};
    for (auto it = boards_.begin(); it != boards_.end(); ++it) {
        if (it->board == board && it->square == square) {
            if (it != boards_.begin()) {
                ScaledBoard found = std::move(*it);
                boards_.erase(it);
                boards_.push_front(std::move(found));
            }
            return boards_.front().image;
        }
    }
    const QImage& source = BoardSource(board);
    // Nothing is stored for a missing board; BoardSource answers the next request from its flag
    // without reading again.
    if (source.isNull()) return {};
    boards_.push_front(
        {board, square,
         source.scaled(8 * square, 8 * square, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)});
    if (boards_.size() > kKeptSizes) boards_.pop_back();
    return boards_.front().image;
}

}  // namespace velmora::views
