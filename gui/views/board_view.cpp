/*
 * Turns clicks, drags and typed text into legal chess moves and paints moves, arrows and marks
 * over the base board. Mouse input is checked by TryMove on the copy in scratch_, typed text by
 * MatchTypedMove, and both end in SendMove, which passes the move to movePath_. In the other
 * direction ShowMove, DrawArrow and MarkSquare fill state that ShownPiece and PaintOverlay read
 * while painting. Marks remember the placement and side they were made for, and paintEvent drops
 * them once either differs. The promotion dialog and the animation run nested event loops, so
 * busy_ and animationSerial_ tell re-entered code that a move is still being decided or has been
 * superseded.
 */
#include "views/board_view.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "chess/move_text.h"
#include "dialogs/promotion_dlg.h"
#include "views/board_view_host.h"
#include "views/typed_move.h"

namespace velmora::views {

using chess::GuiMove;
using chess::NoSquare;
using chess::PieceCode;
using chess::Square;

namespace {

// The placement after `move` (squares only; side and rights do not matter
// for drawing).
void PlayOn(std::array<PieceCode, chess::BoardCells>& cells, const GuiMove& move) {
    const bool black = chess::IsBlackPiece(move.piece);
    cells[move.from] = chess::Empty;
    cells[move.to] = move.promotion != chess::Empty ? move.promotion : move.piece;
    // The pawn taken en passant stands one rank behind the target, and ranks are 16 cells apart:
    // white going e5 to d6 empties d6 - 16, which is d5, while black adds 16.
    if (move.IsEnPassant()) cells[move.to + (black ? 16 : -16)] = chess::Empty;
    if (move.IsCastling()) {
        // The king's direction picks the rook. From e1 to g1 the corner is e1 + 3 = h1 and the
        // rook lands on e1 + 1 = f1; from e1 to c1 they are e1 - 4 = a1 and e1 - 1 = d1.
        const Square corner = move.to > move.from ? move.from + 3 : move.from - 4;
        const Square beside = move.to > move.from ? move.from + 1 : move.from - 1;
        cells[beside] = cells[corner];
        cells[corner] = chess::Empty;
    }
}

// The placement before `move`, from the one after it.
void TakeBack(std::array<PieceCode, chess::BoardCells>& cells, const GuiMove& move) {
    const bool black = chess::IsBlackPiece(move.piece);
    // The moving piece itself goes back, so a promoted piece turns into a pawn again. The target
    // must be emptied before the captured piece returns, because in an ordinary capture both are
    // the same cell; after en passant the target stays empty.
    cells[move.from] = move.piece;
    cells[move.to] = chess::Empty;
    if (move.captured != chess::Empty) {
        cells[move.IsEnPassant() ? move.to + (black ? 16 : -16) : move.to] = move.captured;
    }
    if (move.IsCastling()) {
        const Square corner = move.to > move.from ? move.from + 3 : move.from - 4;
        const Square beside = move.to > move.from ? move.from + 1 : move.from - 1;
        cells[corner] = cells[beside];
        cells[beside] = chess::Empty;
    }
}

bool OnPlayingSquare(const GuiMove& move) {
    // PlayOn and TakeBack index the cells without checks of their own, so ShowMove lets a move
    // through to them only after this test.
    return chess::OnBoard(move.from) && chess::OnBoard(move.to) && move.piece != chess::Empty;
}

// A point `distance` pixels from `from` towards `to`.
QPoint Toward(QPoint from, QPoint to, int distance) {
    const double dx = to.x() - from.x(), dy = to.y() - from.y();
    const double length = std::hypot(dx, dy);
    // Two equal points have no direction, and dividing by their distance would fail, so the start
    // is returned unchanged.
    if (length < 1) return from;
    return {from.x() + static_cast<int>(dx * distance / length),
            from.y() + static_cast<int>(dy * distance / length)};
}

QPoint Scaled(QPoint vector, double factor) {
    return {static_cast<int>(vector.x() * factor), static_cast<int>(vector.y() * factor)};
}

}  // namespace

CBoardView::CBoardView(const chess::GuiPosition* position, app::AppConfig& config, BoardArt& art,
                       MovePath& movePath, BoardViewHost& host, QWidget* parent)
    : CBoardWnd(position, config, art, parent), config_(config), movePath_(movePath), host_(host) {
    // Strong focus lets a click or Tab bring the keyboard here for typed moves. Mouse tracking
    // delivers moves with no button down, which the hand cursor over the player's own pieces
    // depends on.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
}

// ---------------------------------------------------------------------------
// Legality

bool CBoardView::TryMove(GuiMove& move, Square from, Square to, bool ask) {
    if (!Position()) return false;
    // Tried on a copy: the game's own position stays untouched even while
    // the promotion dialog is open.
    scratch_ = *Position();
    GuiMove candidate;
    // This takes two stages: the copy first accepts the move by its pattern, then plays it and
    // reports whether the result was legal. `move` is written only on success, so a caller can try
    // one pair of squares after another with the same variable.
    if (!scratch_.TryMove(from, to, chess::Empty, candidate)) return false;
    scratch_.MakeMove(candidate);
    if (!scratch_.LastMoveLegal()) return false;
    // Testing both edge ranks is enough for either colour, as a pawn can only ever arrive at the
    // one ahead of it. Without `ask` the queen stands in, so searches over many squares open no
    // dialog and count a promotion as one move.
    const int lastRank = chess::RankOf(to);
    if (chess::IsPawnCode(candidate.piece) && (lastRank == 0 || lastRank == 7)) {
        const bool white = !chess::IsBlackPiece(candidate.piece);
        PieceCode piece = white ? chess::WhiteQueen : chess::BlackQueen;
        if (ask) {
            // The dialog gets its own copy because events keep running while it is open, and
            // another TryMove or a typed move would overwrite scratch_ under it.
            const chess::GuiPosition after = scratch_;
            piece = AskPromotion(after, white);
            if (piece == chess::Empty) {
                promotionCancelled_ = true;
                return false;
            }
            // The dialog's piece, in the mover's colour whatever it said.
            piece = chess::KindOf(piece) | (white ? 0 : chess::BlackBit);
        }
        candidate.promotion = piece;
    }
    move = candidate;
    return true;
}

PieceCode CBoardView::AskPromotion(const chess::GuiPosition& after, bool white) {
    dialogs::CPromotionDlg dialog(white, Flipped(), &after, Config(), Art(), window());
    dialog.exec();
    return dialog.Piece();
}

// ---------------------------------------------------------------------------
// Mouse input

bool CBoardView::InputRefused() {
    // Nothing starts while a move is being decided (the promotion dialog,
    // the frame's questions) or while any other modal window is up.
    QWidget* modal = QApplication::activeModalWidget();
    // A modal window that contains this board does not block it; only one standing elsewhere does.
    if (busy_ || (modal && !modal->isAncestorOf(this))) return true;
    return host_.EngineThinking();
}

void CBoardView::mousePressEvent(QMouseEvent* event) {
    if (Dragging()) {
        // A second button, or a press whose release never came.
        CancelDrag();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        CBoardWnd::mousePressEvent(event);
        return;
    }
    typed_.clear();
    if (InputRefused()) {
        host_.Beep();
        return;
    }
    StylusDown(event->position().toPoint());
}

void CBoardView::StylusDown(QPoint point) {
    const Square tapped = PointToSquare(point);
    downPoint_ = point;
    if (tapped == NoSquare) return;
    ClearMarks();

    if (config_.oneTapInput) {
        // Each square is tried as the target and as the origin of a move with the tapped square.
        // The loop stops at the second fit, since only a single candidate may be played at once;
        // with two or more the tap falls through to ordinary selection.
        int fitting = 0;
        GuiMove found;
        for (Square s = 0; s < chess::BoardCells && fitting < 2; ++s) {
            if (!chess::OnBoard(s)) continue;
            GuiMove move;
            if (TryMove(move, tapped, s, false) || TryMove(move, s, tapped, false)) {
                ++fitting;
                found = move;
            }
        }
        if (fitting == 1) {
            PlayFoundMove(found);
            return;
        }
    }

    if (selected_ != NoSquare && selected_ != tapped) {
        GuiMove move;
        // The reverse order is tried too, because PickUp selects any square, even an empty one:
        // tapping e4 first and the pawn on e2 second plays the same move as e2 then e4.
        if (TryMove(move, selected_, tapped, false) || TryMove(move, tapped, selected_, false)) {
            PlayFoundMove(move);
            return;
        }
    }
    PickUp(tapped);
}

void CBoardView::PickUp(Square square) {
    // Any square on the board starts a drag and becomes the selection, but only a piece of the
    // side to move is lifted. Dragging from an empty or enemy square is still useful, as StylusUp
    // also tries the move backwards.
    dragOrigin_ = square;
    selected_ = square;
    const PieceCode piece = Position()->At(square);
    if (piece != chess::Empty && chess::ColourOf(piece) == Position()->SideToMove()) {
        if (config_.showLegalMoves) MarkLegalTargets(square);
        // The piece is lifted a little and follows the mouse from there.
        const int lift = std::max(2, SquareSize() / 15);
        liftedRect_ = SquareRect(square).translated(0, -lift);
        // Moving the reference point down by the lift keeps the piece raised through the whole
        // drag. On 60 pixel squares the lift is 60 / 15 = 4, so with the mouse still, StylusMove
        // computes an offset of -4, the same place as the rectangle set here.
        downPoint_ += QPoint(0, lift);
        lifted_ = true;
        originHidden_ = true;
        setCursor(Qt::ClosedHandCursor);
    }
    update(SquareRect(square).united(liftedRect_));
}

void CBoardView::MarkLegalTargets(Square square) {
    const chess::GuiPosition& position = *Position();
    const PieceCode piece = position.At(square);
    const chess::Colour mover = chess::ColourOf(piece);
    // Attacks are judged without the lifted piece, so a square it would
    // leave open behind itself counts as attacked through it.
    chess::GuiPosition without = position;
    without.Put(square, chess::Empty);
    scratch_ = position;
    for (Square target : scratch_.LegalTargets(square)) {
        QRgb colour = kGreen;
        // Green means the opponent does not attack the target. Yellow means it is attacked but
        // another piece of the mover covers it, and red that it is attacked and uncovered.
        if (without.IsAttacked(chess::Opponent(mover), target)) {
            colour = without.IsAttacked(mover, target) ? kYellow : kRed;
        }
        MarkSquare(target, QColor(colour));
    }
}

void CBoardView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (!Dragging()) {
        const Square square = PointToSquare(point);
        // Without a position the piece is Empty, and that ends the test below before Position() is
        // dereferenced.
        const PieceCode piece = Position() ? ShownPiece(square) : chess::Empty;
        const bool own = square != NoSquare && piece != chess::Empty &&
                         chess::ColourOf(piece) == Position()->SideToMove();
        setCursor(own ? Qt::OpenHandCursor : Qt::ArrowCursor);
        return;
    }
    // The release went elsewhere (another window took the mouse): the drag
    // ends as if the piece had been dropped off the board.
    if (!(event->buttons() & Qt::LeftButton)) {
        CancelDrag();
        return;
    }
    StylusMove(point);
}

void CBoardView::StylusMove(QPoint point) {
    if (!lifted_) return;
    // The offset is always taken from the origin square, not from the last rectangle, so repeated
    // moves add up no error. The repaint covers the old and new places together, otherwise the
    // piece would leave a trail.
    const QRect next = SquareRect(dragOrigin_).translated(point - downPoint_);
    const QRect dirty = liftedRect_.united(next);
    liftedRect_ = next;
    update(dirty);
}

void CBoardView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !Dragging()) {
        CBoardWnd::mouseReleaseEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    StylusUp(point, rect().contains(point));
}

void CBoardView::StylusUp(QPoint point, bool inWindow) {
    const Square origin = dragOrigin_;
    // Released outside the window: the piece goes back.
    const Square drop = inWindow ? PointToSquare(Centre(origin) + (point - downPoint_)) : NoSquare;
    if (lifted_) {
        lifted_ = false;
        update(liftedRect_);
    }
    if (config_.showLegalMoves) DropMarks();
    setCursor(Qt::ArrowCursor);

    GuiMove move;
    bool found = false;
    promotionCancelled_ = false;
    if (drop != NoSquare) {
        // While busy_ is set, CancelDrag does nothing, so the focus lost to the promotion dialog
        // cannot clear the drag halfway. A cancelled promotion also skips the reversed attempt
        // and, further down, the beep.
        busy_ = true;
        found = TryMove(move, origin, drop, true) ||
                (!promotionCancelled_ && TryMove(move, drop, origin, true));
        busy_ = false;
    }
    // The drag state is cleared before SendMove, so that whatever handles the move finds the board
    // with no drag in progress.
    dragOrigin_ = NoSquare;
    originHidden_ = false;
    update(SquareRect(origin));
    if (found) {
        SendMove(move);
    } else if (drop != origin) {
        // A tap on one square keeps it selected; a drop elsewhere, off the
        // board or into a cancelled promotion does not. Only an illegal
        // drop is refused with a beep.
        if (drop != NoSquare && !promotionCancelled_) host_.Beep();
        selected_ = NoSquare;
    }
}

void CBoardView::PlayFoundMove(GuiMove move) {
    // TryMove takes its squares by value, so `move` can be both its source and its result. If the
    // dialog is cancelled nothing is sent, and the earlier selection remains.
    if (move.promotion != chess::Empty) {
        // Found with a queen: now the dialog asks for the piece.
        busy_ = true;
        promotionCancelled_ = false;
        const bool asked = TryMove(move, move.from, move.to, true);
        busy_ = false;
        if (!asked) {
            update();
            return;
        }
    }
    SendMove(move);
}

void CBoardView::SendMove(const GuiMove& move) {
    selected_ = NoSquare;
    busy_ = true;
    // Handling the move may destroy this view. The guarded pointer turns null in that case, and no
    // member may be touched after it does.
    QPointer<CBoardView> self(this);
    movePath_.SendUserMove(move);
    if (!self) return;
    busy_ = false;
    // Whatever the frame made of it, the board shows the position now.
    update();
}

void CBoardView::CancelDrag() {
    // A drop being decided (the promotion dialog took the focus) ends the
    // drag itself.
    if (!Dragging() || busy_) return;
    // The selection made by the press goes away with the drag. With no drag in progress the early
    // return leaves the selection alone, which is why ShowMove clears it itself.
    if (config_.showLegalMoves) DropMarks();
    dragOrigin_ = NoSquare;
    selected_ = NoSquare;
    lifted_ = false;
    originHidden_ = false;
    setCursor(Qt::ArrowCursor);
    update();
}

void CBoardView::focusOutEvent(QFocusEvent* event) {
    // A popup or another window took the mouse mid-drag.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        CancelDrag();
    CBoardWnd::focusOutEvent(event);
}

void CBoardView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) CancelDrag();
    CBoardWnd::changeEvent(event);
}

void CBoardView::hideEvent(QHideEvent* event) {
    CancelDrag();
    CBoardWnd::hideEvent(event);
}

void CBoardView::resizeEvent(QResizeEvent* event) {
    // The lifted piece, the arrow's points and the mark area are stored in widget pixels, so they
    // would be misplaced at the new size.
    CancelDrag();
    DropMarks();
    CBoardWnd::resizeEvent(event);
}

// ---------------------------------------------------------------------------
// Showing moves

int CBoardView::AnimationSteps(QPoint delta, int square) {
    if (square <= 0) return 2;
    const int distance = std::max(std::abs(delta.x()), std::abs(delta.y()));
    // The longer axis counts, so a diagonal takes as many steps as a straight move of the same
    // reach. One square gives 3.4, cut to 3, and two squares give 6.8, cut to 6. Animate draws one
    // frame fewer than this, and the minimum of 2 leaves it at least one.
    return std::max(2, static_cast<int>(distance * 3.4 / square));
}

void CBoardView::ShowMove(const GuiMove& move, bool animate) {
    CancelDrag();
    ClearMarks();
    selected_ = NoSquare;
    if (!Position() || !OnPlayingSquare(move)) {
        update();
        return;
    }
    const Placement now = CurrentPlacement();
    Placement before = now, after = now;
    // A move already made has left its origin; a hint or a threat has not.
    const bool made = now[move.from] != move.piece;
    if (made) {
        TakeBack(before, move);
    } else {
        PlayOn(after, move);
    }
    if (animate && config_.animationSpeed > 0 && isVisible() && SquareSize() > 0) {
        // False means the view is gone or a newer move owns it, so nothing here may be touched any
        // more, not even for the final repaint.
        if (!Animate(before, move)) return;
    }
    if (after != now) {
        // The move is not in the position, so the placement after it is kept as a preview. It is
        // tied to the current placement, so it disappears once the position really changes.
        preview_ = after;
        markedPlacement_ = now;
        markedFlipped_ = Flipped();
        markRect_ = rect();
    }
    repaint();
}

bool CBoardView::Animate(const Placement& before, const GuiMove& move) {
    // Each run takes a new serial number. A move shown during Wait raises it, and the older loop
    // then sees the difference and stops.
    const int serial = ++animationSerial_;
    animationGround_ = before;
    // The ground lacks only the moving piece, which PaintOverlay draws on top. A captured piece
    // therefore stays visible, and a castling rook stays in its corner, until the final repaint in
    // ShowMove.
    animationGround_[move.from] = chess::Empty;
    animatedPiece_ = move.piece;
    animating_ = true;
    const QRect origin = SquareRect(move.from);
    const QPoint delta = SquareRect(move.to).topLeft() - origin.topLeft();
    const int steps = AnimationSteps(delta, SquareSize());
    QRect previous = origin;
    QPointer<CBoardView> self(this);
    for (int i = 1; i < steps; ++i) {
        // Multiplying before dividing measures every frame from the origin, so rounding does not
        // build up: 60 pixels in 3 steps gives 20 and then 40, and the final repaint shows the
        // piece at 60.
        animatedRect_ = origin.translated(i * delta.x() / steps, i * delta.y() / steps);
        repaint(previous.united(animatedRect_));
        previous = animatedRect_;
        Wait(config_.animationSpeed);
        // The window went away, or a newer move took over the board.
        if (!self || serial != animationSerial_) return false;
    }
    animating_ = false;
    animatedRect_ = {};
    return true;
}

void CBoardView::Wait(int milliseconds) {
    // The window keeps painting; mouse and keys wait until the move is shown.
    QEventLoop loop;
    // Timers and other events still run in this loop, so the view can be closed or given another
    // move before it returns. User input is held back and delivered later.
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// ---------------------------------------------------------------------------
// Arrows and marks

QPoint CBoardView::Centre(Square square) const {
    const QRect rect = SquareRect(square);
    return {rect.x() + rect.width() / 2, rect.y() + rect.height() / 2};
}

std::array<QPoint, 8> CBoardView::ArrowPolygon(Square from, Square to) const {
    const int square = SquareSize();
    QPoint start = Centre(from), end = Centre(to);
    const int shorten = square * 10 / 33;
    const QPoint fullStart = start;
    // Occupied ends are pulled in by about three tenths of a square, 20 pixels on a 66 pixel
    // square, so the arrow does not cover the piece. The drag is ignored here, so a lifted piece
    // still counts as standing on its origin.
    if (ShownWithoutDrag(from) != chess::Empty) start = Toward(start, end, shorten);
    if (ShownWithoutDrag(to) != chess::Empty) end = Toward(end, fullStart, shorten);

    const double width = square * 10 / 23.0;
    const QPoint line = end - start;
    // The lower bound of 1 avoids a division by zero when both ends fall on the same point.
    const double length = std::max(1.0, std::hypot(line.x(), line.y()));
    const double k = width / length;
    const QPoint head = end - Scaled(line, k);
    // The factors are fractions of the line's own length, since `line` and `normal` are both that
    // long. On 66 pixel squares the head is about 28.7 pixels long and reaches 12 to each side,
    // and the shaft reaches 5.2 to each side; the notch in the tail is also 5.2 deep.
    const double a = k * 5 / 12;
    const double b = a * 10 / 23;
    const QPoint normal(-line.y(), line.x());
    return {end,
            head + Scaled(normal, a),
            head + Scaled(normal, b),
            start + Scaled(normal, b),
            start + Scaled(line, b),
            start - Scaled(normal, b),
            head - Scaled(normal, b),
            head - Scaled(normal, a)};
}

void CBoardView::DrawArrow(Square from, Square to, QColor colour) {
    // Clearing comes first because ArrowPolygon looks at the shown pieces: with an old preview
    // still in place, the ends would be shortened for the wrong squares.
    ClearMarks();
    if (!chess::OnBoard(from) || !chess::OnBoard(to)) return;
    arrow_ = Arrow{ArrowPolygon(from, to), colour};
    const QPoint start = Centre(from), end = Centre(to);
    // The head is wider than 7 pixels on large squares.
    const int margin = std::max(7, SquareSize() * 10 / 23 * 5 / 12 + 3);
    markRect_ = QRect(start, end).normalized().adjusted(-margin, -margin, margin, margin);
    markedPlacement_ = CurrentPlacement();
    markedFlipped_ = Flipped();
    repaint(markRect_);
}

void CBoardView::MarkSquare(Square square, QColor colour) {
    if (!chess::OnBoard(square)) return;
    // The first mark fixes the placement and side for the whole group; later marks join it and
    // only enlarge the area to repaint.
    if (!HasMarks()) {
        markedPlacement_ = CurrentPlacement();
        markedFlipped_ = Flipped();
    }
    marks_.push_back({square, colour});
    markRect_ = markRect_.united(SquareRect(square));
    update(SquareRect(square));
}

void CBoardView::MarkThreats() {
    if (!Position()) return;
    const chess::GuiPosition& position = *Position();
    const chess::Colour toMove = position.SideToMove();
    for (Square square = 0; square < chess::BoardCells; ++square) {
        if (!chess::OnBoard(square)) continue;
        const PieceCode piece = position.At(square);
        if (piece == chess::Empty) continue;
        const chess::Colour own = chess::ColourOf(piece);
        if (!position.IsAttacked(chess::Opponent(own), square)) continue;
        const bool defended = position.IsAttacked(own, square);
        // A threatened piece of the side to move gets the strong colour, since that side can still
        // react; the other side's pieces get the light one. Yellow stands for defended, red for
        // undefended.
        const bool moving = own == toMove;
        const QRgb colour =
            defended ? (moving ? kYellow : kLightYellow) : (moving ? kRed : kLightRed);
        MarkSquare(square, QColor(colour));
    }
    markRect_ = rect();
}

void CBoardView::ClearMarks() {
    if (!HasMarks()) {
        markRect_ = {};
        return;
    }
    // The area must be read before DropMarks, which resets both fields. A preview can change
    // squares anywhere on the board, so it needs the whole widget. The repaint is immediate, while
    // DropMarks on its own only schedules one.
    const QRect area = preview_ ? rect() : markRect_;
    DropMarks();
    repaint(area);
}

void CBoardView::DropMarks() {
    if (!HasMarks()) return;
    marks_.clear();
    arrow_.reset();
    preview_.reset();
    const QRect area = markRect_.isNull() ? rect() : markRect_;
    markRect_ = {};
    update(area);
}

// Marks drawn for a placement or side of the board that is no longer shown
// mean nothing any more.
void CBoardView::DropStaleMarks() {
    if (!HasMarks() || !Position()) return;
    // This runs at the start of painting, so it only clears the fields; going through DropMarks
    // would schedule another paint from inside this one.
    if (markedFlipped_ != Flipped() || markedPlacement_ != CurrentPlacement()) {
        marks_.clear();
        arrow_.reset();
        preview_.reset();
        markRect_ = {};
    }
}

void CBoardView::FlipBoard() {
    CancelDrag();
    // The flip lives in the shared settings rather than in this view. The drag is cancelled first,
    // because its rectangles belong to the old orientation.
    config_.flipBoard = config_.flipBoard ? 0 : 1;
    Redraw();
}

void CBoardView::Redraw() {
    CancelDrag();
    marks_.clear();
    arrow_.reset();
    preview_.reset();
    markRect_ = {};
    CBoardWnd::Redraw();
}

// ---------------------------------------------------------------------------
// Painting

CBoardView::Placement CBoardView::CurrentPlacement() const {
    Placement cells{};
    if (Position()) {
        for (Square s = 0; s < chess::BoardCells; ++s) cells[s] = Position()->At(s);
    }
    return cells;
}

PieceCode CBoardView::ShownWithoutDrag(Square square) const {
    if (!chess::OnBoard(square)) return chess::Empty;
    // The order matters: a running animation hides a preview, and a preview hides the real
    // position.
    if (animating_) return animationGround_[square];
    if (preview_) return (*preview_)[square];
    return CBoardWnd::ShownPiece(square);
}

PieceCode CBoardView::ShownPiece(Square square) const {
    if (originHidden_ && square == dragOrigin_) return chess::Empty;
    return ShownWithoutDrag(square);
}

bool CBoardView::Highlighted(Square square) const {
    // The highlight is for a piece selected by a tap and waiting for its target. It is left out
    // while a drag, an animation or a preview shows something other than the plain position.
    if (square != selected_ || Dragging() || animating_ || preview_ || !Position()) return false;
    const PieceCode piece = Position()->At(square);
    return piece != chess::Empty && chess::ColourOf(piece) == Position()->SideToMove();
}

void CBoardView::paintEvent(QPaintEvent* event) {
    DropStaleMarks();
    CBoardWnd::paintEvent(event);
}

void CBoardView::PaintMark(QPainter& painter, Square square, QColor colour) const {
    const QRect rect = SquareRect(square);
    // The mark fills the middle third of the square: on 60 pixels the inset is 20 and the corner
    // radius 60 / 5 / 2 = 6.
    const int inset = rect.width() / 3;
    const QRect mark = rect.adjusted(inset, inset, -inset, -inset);
    const qreal corner = rect.width() / 5 / 2.0;
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(mark).adjusted(0.5, 0.5, -0.5, -0.5), corner, corner);
}

void CBoardView::PaintOverlay(QPainter& painter, const QRect& area) {
    painter.save();
    painter.setClipRect(area);
    painter.setRenderHint(QPainter::Antialiasing);
    // Later items cover earlier ones: marks, then the arrow, then the moving or lifted piece, and
    // the typed text on top.
    for (const Mark& mark : marks_) PaintMark(painter, mark.square, mark.colour);
    if (arrow_) {
        painter.setPen(QPen(Qt::black, std::max(1.0, SquareSize() / 40.0), Qt::SolidLine,
                            Qt::FlatCap, Qt::MiterJoin));
        painter.setBrush(arrow_->colour);
        painter.drawPolygon(arrow_->points.data(), static_cast<int>(arrow_->points.size()));
    }
    if (animating_ && !animatedRect_.isNull()) DrawPiece(painter, animatedPiece_, animatedRect_);
    if (lifted_ && Dragging()) DrawPiece(painter, Position()->At(dragOrigin_), liftedRect_);
    if (!typed_.isEmpty()) {
        const QRect box = TypedTextRect();
        painter.setPen(QPen(QColor(40, 40, 40), 1));
        painter.setBrush(QColor(255, 255, 255, 230));
        painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        QFont font = painter.font();
        font.setPixelSize(std::max(10, box.height() * 3 / 5));
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(box, Qt::AlignCenter, typed_ + QChar(0x258F));
    }
    painter.restore();
}

// ---------------------------------------------------------------------------
// Keyboard entry: SAN or coordinates, while the board has the focus.

QRect CBoardView::TypedTextRect() const {
    const QRect board = BoardRect();
    // On 60 pixel squares the box is 30 high and 120 wide. The lower limits keep the text readable
    // on a very small board.
    const int height = std::max(18, SquareSize() / 2);
    const int width = std::max(height * 4, SquareSize() * 2);
    return {board.left() + SquareSize() / 8, board.bottom() - height - SquareSize() / 8, width,
            height};
}

void CBoardView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Escape && !typed_.isEmpty()) {
        typed_.clear();
        update(TypedTextRect());
        return;
    }
    if (key == Qt::Key_Backspace && !typed_.isEmpty()) {
        typed_.chop(1);
        update(TypedTextRect());
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !typed_.isEmpty()) {
        CommitTypedMove(true);
        return;
    }
    const QString text = event->text();
    // Shortcuts with Ctrl, Alt or Meta are not taken as text. A character outside Latin-1 becomes
    // 0 in the conversion before it is tested.
    if (text.size() == 1 && IsMoveTextCharacter(text.front().toLatin1()) &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        // Beyond 12 characters further keys are swallowed without being added, though the text is
        // still matched again.
        if (typed_.size() < 12) typed_ += text;
        update(TypedTextRect());
        CommitTypedMove(false);
        return;
    }
    // Arrows, Enter on an empty line and the rest belong to the main view.
    CBoardWnd::keyPressEvent(event);
}

void CBoardView::CommitTypedMove(bool enterPressed) {
    if (!Position()) return;
    scratch_ = *Position();
    const TypedMove typed = MatchTypedMove(scratch_, typed_.toStdString());
    // After an ordinary key, unfinished text just waits for more. Enter forces a decision, so text
    // that is still incomplete then goes on to the checks below.
    if (!enterPressed && !typed.complete) return;
    const QRect box = TypedTextRect();
    if (InputRefused() || !(typed.playable || typed.promotionOpen)) {
        // Enter on a text that is no move: say so and start again.
        host_.Beep();
        typed_.clear();
        update(box);
        return;
    }
    typed_.clear();
    update(box);
    ClearMarks();
    GuiMove move = typed.move;
    if (typed.promotionOpen) {
        // A pawn typed to its last rank without a piece: the dialog asks.
        busy_ = true;
        promotionCancelled_ = false;
        const bool asked = TryMove(move, typed.move.from, typed.move.to, true);
        busy_ = false;
        if (!asked) return;
    }
    SendMove(move);
}

}  // namespace velmora::views
