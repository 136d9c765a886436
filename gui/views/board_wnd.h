// A window that draws a chess position with the chosen piece set and board.
// The main board derives from it; the set-up dialog and the options preview
// use it as it is.
#pragma once

#include <QImage>
#include <QWidget>
#include <algorithm>
#include <array>

#include "app/app_config.h"
#include "chess/gui_position.h"

namespace velmora::views {

class BoardArt;

class CBoardWnd : public QWidget {
  public:
    // The position, the settings and the art must outlive the window. The
    // piece set, the board and `flipBoard` are read from `config` whenever
    // the window paints, so every board follows the options at once.
    CBoardWnd(const chess::GuiPosition* position, const app::AppConfig& config, BoardArt& art,
              QWidget* parent = nullptr);

    void SetPosition(const chess::GuiPosition* position);
    const chess::GuiPosition* Position() const { return position_; }
    const app::AppConfig& Config() const { return config_; }
    BoardArt& Art() const { return art_; }

    // Geometry: squares of min(w, h) / 8 pixels, the board centred in the
    // window; a1 at the lower left, or at the upper right when flipped.
    int SquareSize() const { return std::min(width(), height()) / 8; }
    QPoint BoardOffset() const {
        return {(width() - 8 * SquareSize()) / 2, (height() - 8 * SquareSize()) / 2};
    }
    QRect BoardRect() const { return {BoardOffset(), QSize(8 * SquareSize(), 8 * SquareSize())}; }
    bool Flipped() const { return config_.flipBoard != 0; }
    QRect SquareRect(chess::Square square) const;
    // NoSquare for a point off the board.
    chess::Square PointToSquare(QPoint point) const;

    // The square's ground: its cell of the picture board (the cell of the
    // real square, so the pattern turns with the board) or its plain colour,
    // a1 dark.
    void DrawSquare(QPainter& painter, chess::Square square);
    // The piece's picture for the current square size, centred in `rect`
    // (an odd pixel to the right and bottom).
    void DrawPiece(QPainter& painter, chess::PieceCode piece, const QRect& rect);

    // Fetch the pieces and the board again for the current settings (after
    // the options change) and draw every square again.
    void ReloadPieces();
    void ReloadBoard();
    // Draws every square again from the position.
    virtual void Redraw();

    QSize sizeHint() const override { return {320, 320}; }
    QSize minimumSizeHint() const override { return {160, 160}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

    // What a square shows; the position's piece unless a subclass shows
    // something else there (a lifted piece's empty origin, an animation).
    virtual chess::PieceCode ShownPiece(chess::Square square) const;
    // A square drawn with the selection's tint.
    virtual bool Highlighted(chess::Square) const { return false; }
    // Drawn over the squares, inside `area`.
    virtual void PaintOverlay(QPainter&, const QRect&) {}

    // Brings the off-screen board up to date: all 64 squares after a change
    // of size, settings or art, otherwise only the squares whose content
    // changed since it was last drawn.
    void UpdateBoardLayer();

  private:
    // What the art was fetched for.
    struct ArtKey {
        int square = -1;
        int pieceSet = -1;
        int board = -1;
        qreal ratio = 0;
        int reloads = 0;
        bool operator==(const ArtKey&) const = default;
    };
    struct LayerKey {
        int square = -1;
        int pieceSet = -1;
        int board = -1;
        bool flipped = false;
        app::ColorRef dark = 0, light = 0;
        qreal ratio = 0;
        QSize size;
        int reloads = 0;
        bool operator==(const LayerKey&) const = default;
    };

    LayerKey CurrentKey() const;
    // Fetches the pieces and the board picture when the square size, the
    // settings or the screen's pixel ratio changed since the last time.
    void EnsureArt();
    int DevicePixels(int logical) const;

    const chess::GuiPosition* position_;
    const app::AppConfig& config_;
    BoardArt& art_;

    // Art at the current square size, in device pixels.
    std::array<QImage, 16> pieces_;
    QImage boardPicture_;
    ArtKey artKey_;

    // The off-screen board and what each of its squares shows (piece code,
    // plus 256 when tinted).
    QImage layer_;
    LayerKey layerKey_;
    std::array<int, chess::BoardCells> layerContent_{};
    int reloads_ = 0;
};

// The colour of a settings colour value (0x02bbggrr).
QColor ColorOf(app::ColorRef value);

}  // namespace velmora::views
