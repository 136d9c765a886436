// The pictures boards are drawn with: the four piece sets and the two picture
// boards, read from the assets folder once and scaled to each square size on
// demand, so every board window (the main board, the set-up and promotion
// dialogs, the options preview) draws from the same decoded sources.
#pragma once

#include <QImage>
#include <QString>
#include <array>
#include <deque>

#include "chess/chess_types.h"

namespace velmora::views {

class BoardArt {
  public:
    // Piece pictures are a row of white and a row of black pieces, columns
    // pawn, knight, bishop, rook, queen, king, one pixel apart, on a
    // transparent ground; their cells are large and only ever scaled down.
    static constexpr int kSetCount = 4;
    static constexpr int kPictureBoards = 2;

    // Files below the assets folder, by piece set and board index.
    static QString PieceSetFile(int set);
    static QString BoardFile(int board);

    // Reads nothing yet: each source is decoded when first asked for.
    explicit BoardArt(QString assetsDir);

    const QString& AssetsDir() const { return assetsDir_; }

    // The twelve pieces of `set`, each `pixels` wide and high, indexed by
    // piece code (null images for codes without a piece). A set whose file
    // is missing or damaged is drawn from the chess glyphs of the desktop's
    // fonts instead, so a board is never empty.
    std::array<QImage, 16> Pieces(int set, int pixels);
    // The picture of `board` scaled to 8 * `square` pixels, a1 at the lower
    // left; a null image when the board is not a picture or its file is
    // missing (the board then shows its plain colours).
    QImage Board(int board, int square);

    // True when the set's file could be read (false before the first use).
    bool PieceSetLoaded(int set) const;

  private:
    struct ScaledPieces {
        int set;
        int pixels;
        std::array<QImage, 16> images;
    };
    struct ScaledBoard {
        int board;
        int square;
        QImage image;
    };

    const QImage& PieceSource(int set);
    const QImage& BoardSource(int board);
    std::array<QImage, 16> CutPieces(int set, int pixels);
    std::array<QImage, 16> FallbackPieces(int pixels) const;

    QString assetsDir_;
    std::array<QImage, kSetCount> pieceSources_;
    std::array<bool, kSetCount> pieceTried_{};
    std::array<QImage, kPictureBoards> boardSources_;
    std::array<bool, kPictureBoards> boardTried_{};
    // A few sizes at once: several board windows may be open together.
    // Images are shared, so handing out copies costs a reference count.
    std::deque<ScaledPieces> pieces_;
    std::deque<ScaledBoard> boards_;
};

}  // namespace velmora::views
