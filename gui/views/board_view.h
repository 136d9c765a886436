// The interactive board of the main view: moves entered by dragging a piece,
// by tapping origin and target, with one tap when only one move fits, or by
// typing them; moves the program makes shown animated; arrows for the
// computer's move, a hint or a threat; marked squares for legal targets and
// threatened pieces.
#pragma once

#include <QColor>
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "views/board_wnd.h"
#include "views/move_path.h"

namespace velmora::views {

class BoardViewHost;

class CBoardView : public CBoardWnd {
  public:
    // Colours of the marks and arrows.
    static constexpr QRgb kGreen = qRgb(0, 255, 0);
    static constexpr QRgb kYellow = qRgb(255, 255, 0);
    static constexpr QRgb kRed = qRgb(255, 0, 0);
    static constexpr QRgb kLightRed = qRgb(255, 160, 160);
    static constexpr QRgb kLightYellow = qRgb(255, 255, 160);

    // Moves go to `movePath` (the frame); `host` says whether the user may
    // move now and beeps. `config` is the program's settings: the board
    // flips through it. All must outlive the view.
    CBoardView(const chess::GuiPosition* position, app::AppConfig& config, BoardArt& art,
               MovePath& movePath, BoardViewHost& host, QWidget* parent = nullptr);

    // Shows a move: normally one already made in the position, drawn from
    // its origin to its target (animated when asked and the animation is
    // on), the captured piece removed and a castling rook moved. A move not
    // made in the position (a hint, a threat) is shown the same way and
    // stays on the screen until the next Redraw, ClearMarks or arrow.
    void ShowMove(const chess::GuiMove& move, bool animate);
    // An arrow from the centre of `from` to the centre of `to`, shortened
    // at an end whose square holds a piece.
    void DrawArrow(chess::Square from, chess::Square to, QColor colour);
    // A small rounded square in the middle of `square`.
    void MarkSquare(chess::Square square, QColor colour);
    // Every piece that its opponent attacks, red or yellow (light for the
    // side not to move) as it is defended or not.
    void MarkThreats();
    // Removes the arrow, the marks and a shown move at once.
    void ClearMarks();
    // Turns the board (the `flipBoard` setting) and draws it again.
    void FlipBoard();
    // Draws the board again from the position, without marks or arrows.
    void Redraw() override;

    // The legality test of every input: fills `move` with the legal move
    // from `from` to `to`. A pawn reaching the last rank becomes a queen,
    // or with `ask` the piece the promotion dialog returns (false when it
    // is cancelled). The position is never changed.
    bool TryMove(chess::GuiMove& move, chess::Square from, chess::Square to, bool ask);

    // The eight points of the arrow DrawArrow would draw now.
    std::array<QPoint, 8> ArrowPolygon(chess::Square from, chess::Square to) const;
    // Frames of the animation of a piece moved by `delta` on squares of `square` pixels.
    static int AnimationSteps(QPoint delta, int square);

    chess::Square SelectedSquare() const { return selected_; }
    chess::Square DragOrigin() const { return dragOrigin_; }
    bool Dragging() const { return dragOrigin_ != chess::NoSquare; }
    // The move typed so far on the keyboard.
    const QString& TypedText() const { return typed_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    chess::PieceCode ShownPiece(chess::Square square) const override;
    bool Highlighted(chess::Square square) const override;
    void PaintOverlay(QPainter& painter, const QRect& area) override;

    // Asks for the piece a pawn promotes to; 0 when the question is
    // cancelled. `after` is the position with the pawn on its last rank.
    virtual chess::PieceCode AskPromotion(const chess::GuiPosition& after, bool white);

  private:
    using Placement = std::array<chess::PieceCode, chess::BoardCells>;
    struct Mark {
        chess::Square square;
        QColor colour;
    };
    struct Arrow {
        std::array<QPoint, 8> points;
        QColor colour;
    };

    bool InputRefused();
    void StylusDown(QPoint point);
    void StylusMove(QPoint point);
    void StylusUp(QPoint point, bool inWindow);
    void PickUp(chess::Square square);
    void PlayFoundMove(chess::GuiMove move);
    void SendMove(const chess::GuiMove& move);
    void CancelDrag();
    void MarkLegalTargets(chess::Square square);

    bool Animate(const Placement& before, const chess::GuiMove& move);
    void Wait(int milliseconds);

    void TypeKey(QKeyEvent* event);
    void CommitTypedMove(bool enterPressed);
    QRect TypedTextRect() const;

    Placement CurrentPlacement() const;
    bool HasMarks() const { return !marks_.empty() || arrow_ || preview_; }
    void DropMarks();
    void DropStaleMarks();
    void PaintMark(QPainter& painter, chess::Square square, QColor colour) const;
    QPoint Centre(chess::Square square) const;
    chess::PieceCode ShownWithoutDrag(chess::Square square) const;

    app::AppConfig& config_;
    MovePath& movePath_;
    BoardViewHost& host_;

    // Input.
    chess::Square dragOrigin_ = chess::NoSquare;
    chess::Square selected_ = chess::NoSquare;
    QPoint downPoint_;           // where the button went down, moved down by the lift
    QRect liftedRect_;           // the lifted piece on the screen
    bool lifted_ = false;        // the lifted piece follows the mouse
    bool originHidden_ = false;  // its square is drawn empty until the drop is decided
    bool busy_ = false;          // a move is being asked about or handled
    bool promotionCancelled_ = false;
    chess::GuiPosition scratch_;

    // Marks, arrow and a shown move that is not in the position; they belong
    // to the placement and side of the board they were drawn on.
    std::vector<Mark> marks_;
    std::optional<Arrow> arrow_;
    std::optional<Placement> preview_;
    QRect markRect_;
    Placement markedPlacement_{};
    bool markedFlipped_ = false;

    // Animation.
    bool animating_ = false;
    int animationSerial_ = 0;
    Placement animationGround_{};
    chess::PieceCode animatedPiece_ = chess::Empty;
    QRect animatedRect_;

    QString typed_;
};

}  // namespace velmora::views
