/*
 * Shows the game's moves as wrapped, coloured text that can be clicked, in a display mode chosen
 * from the view's size. UpdateLayout rebuilds the move text and wraps it again when its checksum
 * or the current move has changed; painting, scrolling and hit tests then work from shown_ and
 * layout_. Character offsets tie lines, colour runs and tree nodes together, so shown_ must keep
 * the length of the built text. Taps jump in the game, menu items post commands, and scroll_
 * counts whole lines, not pixels.
 */
#include "views/notation_view.h"

#include <qdrawutil.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "chess/text_encoding.h"
#include "game/game_header.h"
#include "game/notation_text.h"
#include "views/command_ids.h"

namespace velmora::views {
namespace {

using app::MessageKey;

// Left edge of the text inside the client area.
constexpr int kTextLeft = 2;
// A click this close to the right edge of the wide mode's header is no
// request for the game details (the enlarge button lives there).
constexpr int kHeaderRightZone = 20;
// The button's grey.
const QColor kButtonGrey{192, 192, 192};

QColor ToQColor(game::RgbColour c) {
    return {c.red, c.green, c.blue};
}

// A character the notation's font cannot show as it stands: the "only move"
// annotation is a tab, a comment may hold line breaks.
QChar ShownCharacter(QChar c, bool inComment) {
    if (c == QLatin1Char('\t') && !inComment) return QChar(0x25A1);  // white square
    return QLatin1Char(' ');
}

// Qt takes a single ampersand in a menu text as the mark of a shortcut letter; a doubled one is
// shown as a plain ampersand.
QString MenuText(const std::u16string& text) {
    return QString::fromStdU16String(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace

CNotationView::CNotationView(QWidget* parent, FrameContext& context, CommandSink& commands,
                             MovePath& movePath, NotationViewHost& host)
    : QAbstractScrollArea(parent),
      context_(context),
      commands_(commands),
      movePath_(movePath),
      host_(host) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The keys stay with the board and the main view: the arrows are the
    // frame's commands, not this view's scrolling.
    setFocusPolicy(Qt::NoFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(1);
    // The bar's value is a line number. This slot serves scrolling by the user and ScrollPages;
    // SetScrollRange blocks the signal while it writes scroll_ to the bar.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        scroll_ = value;
        viewport()->update();
    });
    longPress_.setSingleShot(true);
    longPress_.setInterval(kLongPressMs);
    connect(&longPress_, &QTimer::timeout, this, [this] {
        if (!pressed_) return;
        // With the press ended here, the button's release after the menu has opened does not count
        // as a tap.
        pressed_ = false;
        ShowContextMenu(pressPos_);
    });
    BuildContextMenu();
}

void CNotationView::BuildContextMenu() {
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("notationMenu"));
    const app::MessageCatalog& catalog = context_.catalog;
    const struct {
        int id;
        MessageKey text;
    } items[] = {
        {ID_NOTATION_ENTER_COMMENT, MessageKey::EnterComment},
        {ID_NOTATION_DELETE_LINE, MessageKey::DeleteLine},
        {ID_NOTATION_PROMOTE_LINE, MessageKey::PromoteLine},
        {ID_NOTATION_DELETE_REMAINING, MessageKey::DeleteRemainingMoves},
        {ID_NOTATION_HUMAN_HUMAN, MessageKey::HumanHuman},
    };
    for (const auto& item : items) {
        QAction* action = menu_->addAction(MenuText(catalog.Text(item.text)));
        action->setObjectName(QStringLiteral("command%1").arg(item.id));
        // ShowContextMenu recognises the items by this data, while the click handler below posts
        // its own copy of the id.
        action->setData(item.id);
        if (item.id == ID_NOTATION_HUMAN_HUMAN) action->setCheckable(true);
        const int id = item.id;
        connect(action, &QAction::triggered, this, [this, id] { commands_.PostCommand(id); });
    }
}

// The items' states are set at each opening, since the current move and the mode may have changed
// in between. The conditions are those CMainView::OnCommand tests again when the command arrives.
// Setting the tick from the game also corrects the flip that Qt makes when a checkable item is
// triggered.
void CNotationView::ShowContextMenu(QPoint viewportPos) {
    const game::ChessGame& game = context_.game;
    const game::MoveNode* current = game.Current();
    const bool inVariation = game::ChessGame::InVariation(current);
    for (QAction* action : menu_->actions()) {
        switch (action->data().toInt()) {
            case ID_NOTATION_ENTER_COMMENT:
                action->setEnabled(!current->IsRoot());
                break;
            case ID_NOTATION_DELETE_LINE:
            case ID_NOTATION_PROMOTE_LINE:
                action->setEnabled(inVariation);
                break;
            case ID_NOTATION_DELETE_REMAINING:
                action->setEnabled(current->firstChild != nullptr);
                break;
            case ID_NOTATION_HUMAN_HUMAN:
                action->setChecked(game.playMode == game::HumanHuman);
                break;
            default:
                break;
        }
    }
    menu_->popup(viewport()->mapToGlobal(viewportPos));
}

// --- sizes ----------------------------------------------------------------------

int CNotationView::LineHeight() const {
    // At least one, because VisibleLines, PaintText and Tap divide by it.
    return std::max(1, fontMetrics().lineSpacing());
}

int CNotationView::VisibleLines() const {
    // A line cut off at the bottom does not count: 105 pixels with lines of 20 give 5.
    return viewport()->height() / LineHeight();
}

int CNotationView::HeaderHeight() const {
    // Two lines for the players' names and half a line of space. The multiplication comes first,
    // so a line height of 17 gives 85 / 2 = 42.
    return mode_ == Wide ? LineHeight() * 5 / 2 : 0;
}

QRect CNotationView::EnlargeButton() const {
    // Ten pixels on the handheld; here at least a line of text high.
    const int side = std::max(10, fontMetrics().height());
    // Leaves one pixel free at the top and at the right edge of the viewport.
    return {viewport()->width() - 1 - side, 1, side, side};
}

// Width is tested before height. In a main area of 800 by 600, a notation 800 wide is Wide at
// whatever height, one of 400 by 150 is Compact and one of 400 by 151 is Normal. An empty main
// area gives Normal.
void CNotationView::UpdateDisplayMode() {
    const QSize main = host_.MainAreaSize();
    DisplayMode mode = Normal;
    if (!main.isEmpty()) {
        if (width() >= main.width())
            mode = Wide;
        else if (height() <= main.height() / 4)
            mode = Compact;
    }
    if (mode == mode_) return;
    // Stored before the scroll bar policy changes, because that can resize the viewport and lead
    // back here through resizeEvent; the nested call then finds the mode unchanged and returns.
    mode_ = mode;
    setVerticalScrollBarPolicy(mode == Compact ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    ResetChecksum();
    viewport()->update();
}

void CNotationView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateDisplayMode();
    // The wrap depends on the viewport's width, so the layout is dropped even if the display mode
    // stayed the same.
    ResetChecksum();
}

void CNotationView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) ResetChecksum();
}

// --- layout ---------------------------------------------------------------------

std::uint32_t CNotationView::Checksum(const std::u16string& text, std::int32_t currentOffset,
                                      bool hasResult) {
    // The characters are weighted by their position, so that swapped ones change the sum: for
    // offset 0 and no result, "ab" gives 1 + 97 + 2 * 98 = 294 and "ba" gives 293. The root's
    // offset of -1 adds 0. On long texts the unsigned sum wraps around, which is well defined.
    std::uint32_t sum = static_cast<std::uint32_t>(currentOffset + 1) + (hasResult ? 1u : 0u);
    std::uint32_t i = 1;
    for (const char16_t c : text) sum += static_cast<std::uint32_t>(c) * i++;
    return sum;
}

bool CNotationView::HasResult() const {
    return context_.game.header.result != game::ResultUnknown;
}

std::int32_t CNotationView::CurrentOffset() const {
    // The root has no text; -1 keeps it apart from a first move at offset 0.
    const game::MoveNode* current = context_.game.Current();
    return current->IsRoot() ? -1 : current->textOffset;
}

void CNotationView::ResetChecksum() {
    // This flag is what forces the next layout; a checksum of 0 alone could equal a real sum.
    laidOut_ = false;
    checksum_ = 0;
    viewport()->update();
}

// Has to run before layout_ or shown_ is used for painting, paging or a tap, as the game may have
// changed since the last layout.
void CNotationView::UpdateLayout() {
    if (mode_ == Compact) {
        // One line of text needs no scrolling. The bar is touched only if another mode has left a
        // range or a position behind.
        if (largestScroll_ != 0 || scroll_ != 0) {
            largestScroll_ = scroll_ = 0;
            SetScrollRange();
        }
        return;
    }
    const std::u16string& text = game::BuildMoveText(context_.game.tree);
    const std::uint32_t sum = Checksum(text, CurrentOffset(), HasResult());
    // The checksum decides; the length and the current node guard it
    // against the rare text whose sum happens to be the same.
    if (!laidOut_ || sum != checksum_ || text.size() != laidOutLength_ ||
        context_.game.Current() != laidOutCurrent_) {
        checksum_ = sum;
        Layout(text);
    }
    // The highlight is kept in the tree's colour runs and not in this view, so it is set again
    // even when the layout was still valid.
    SetCurrentHighlight();
}

void CNotationView::Layout(const std::u16string& text) {
    ++layoutRuns_;
    laidOut_ = true;
    laidOutLength_ = text.size();
    laidOutCurrent_ = context_.game.Current();
    const game::ColourRuns& runs = context_.game.tree.Runs();
    const auto inComment = [&runs](std::int32_t at) {
        return runs.ColourAt(at) == game::CommentColour;
    };
    shown_ = QString::fromStdU16String(text);
    QChar* chars = shown_.data();
    // Control characters are replaced one for one and not removed, so an offset in the tree's text
    // means the same character in shown_.
    for (qsizetype i = 0; i < shown_.size(); ++i)
        if (chars[i].unicode() < 0x20)
            chars[i] = ShownCharacter(chars[i], inComment(static_cast<std::int32_t>(i)));

    layout_.Run(shown_, viewport()->width(), font(), inComment);

    const int currentLine = context_.game.Current()->IsRoot() ? 0 : layout_.LineOf(CurrentOffset());
    // The number of lines that do not fit. The wide header's two and a half lines count as 3 and
    // the result as 1: 40 lines of text with both, in a view of 30, give 40 + 3 + 1 - 30 = 14. A
    // text that fits gives zero or less and is raised to 0 below.
    largestScroll_ =
        layout_.LineCount() + (mode_ == Wide ? 3 : 0) + (HasResult() ? 1 : 0) - VisibleLines();
    largestScroll_ = std::max(0, largestScroll_);
    scroll_ = std::min(currentLine, largestScroll_);
    SetScrollRange();
}

void CNotationView::SetScrollRange() {
    QScrollBar* bar = verticalScrollBar();
    // setRange may clamp the bar's old value and emit valueChanged, whose slot would overwrite
    // scroll_ before setValue below has used it.
    const QSignalBlocker block(bar);
    bar->setRange(0, largestScroll_);
    bar->setPageStep(std::max(1, VisibleLines()));
    bar->setValue(scroll_);
}

void CNotationView::ScrollPages(int pages) {
    if (mode_ == Compact) return;
    // Brings the range and the page step up to date before the bar moves.
    UpdateLayout();
    QScrollBar* bar = verticalScrollBar();
    // The bar clamps the value to its range, and its signal stores scroll_ and repaints.
    bar->setValue(bar->value() + pages * bar->pageStep());
}

// --- painting -------------------------------------------------------------------

void CNotationView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.setFont(font());
    painter.setPen(Qt::black);
    if (mode_ == Compact || context_.game.TacticsMode) {
        // Training shows its prompt in every mode: the move text would give
        // the stored solution away.
        PaintCompact(painter);
    } else {
        UpdateLayout();
        PaintText(painter);
    }
    // Drawn last, so that it lies over the text in the corner.
    PaintEnlargeButton(painter);
}

// The order of the tests sets the priority: analysis first, then the training prompt, then the
// last move. At the root the clock's level description stands in for the move, or nothing without
// a clock. After the label a white move reads like "12.Nf3" and a black one like "12...e5".
QString CNotationView::CompactText() const {
    const game::ChessGame& game = context_.game;
    const app::MessageCatalog& catalog = context_.catalog;
    if (game.playMode == game::Analyse) {
        const EngineSnapshot snapshot = context_.engine.Snapshot();
        if (snapshot.lines.empty() || snapshot.lines.front().text.empty()) return {};
        const EngineSnapshot::Line& line = snapshot.lines.front();
        return QStringLiteral(" %1  %2").arg(QString::fromStdString(line.score),
                                             QString::fromStdString(line.text));
    }
    if (game.TacticsMode)
        return QString::fromStdU16String(catalog.Text(game.position.whiteToMove
                                                          ? MessageKey::TacticsWhiteToMove
                                                          : MessageKey::TacticsBlackToMove));
    const game::MoveNode* current = game.Current();
    if (current->IsRoot())
        return context_.clock ? QString::fromStdU16String(context_.clock->LevelDescription())
                              : QString();
    return QString::fromStdU16String(catalog.Text(MessageKey::LastMove)) +
           QStringLiteral("%1.%2")
               .arg(current->moveNumber)
               .arg(current->IsBlackMove() ? QStringLiteral("..") : QString()) +
           QString::fromLatin1(current->sanLocal);
}

void CNotationView::PaintCompact(QPainter& painter) {
    const QString text = CompactText();
    QRect area = viewport()->rect().adjusted(kTextLeft, 0, -kTextLeft, 0);
    if (mode_ != Compact) area.setHeight(LineHeight());  // the prompt on the first line
    // The analysis reads from its start; the other texts sit in the middle.
    const bool analysis = context_.game.playMode == game::Analyse;
    const QString shown = painter.fontMetrics().elidedText(text, Qt::ElideRight, area.width());
    painter.drawText(area, Qt::AlignVCenter | (analysis ? Qt::AlignLeft : Qt::AlignHCenter), shown);
}

void CNotationView::PaintText(QPainter& painter) {
    game::ChessGame& game = context_.game;
    const QFontMetrics metrics = painter.fontMetrics();
    const int lineHeight = LineHeight();
    // Zero or negative: scrolled by 3 lines of 20 pixels, the content starts at -60. The names
    // hang on the same value and scroll away with the text.
    const int top = -scroll_ * lineHeight;
    const int width = viewport()->width();
    const int height = viewport()->height();

    if (mode_ == Wide) {
        const auto name = [&](const std::string& stored, bool white) {
            if (!stored.empty()) return QString::fromStdU16String(chess::DecodeText(stored));
            // Compares two truths, so it holds for the engine's side whichever colour that is:
            // with engineWhite at 0 it is true for Black's name. The label is used only where the
            // header stores no name.
            const bool engineSide = (game.engineWhite != 0) == white;
            return QString::fromStdU16String(
                context_.catalog.Text(engineSide ? MessageKey::Velmora : MessageKey::Player));
        };
        painter.drawText(QRect(0, top, width, lineHeight), Qt::AlignCenter,
                         name(game.header.white, true));
        painter.drawText(QRect(0, top + lineHeight, width, lineHeight), Qt::AlignCenter,
                         name(game.header.black, false));
    }

    const int textTop = top + HeaderHeight();
    const int lines = layout_.LineCount();
    // The first line at least partly in view. A textTop of -50 with lines of 20 gives 2, whose
    // upper 10 pixels are cut off; while the header is visible textTop is positive and the bound
    // of 0 applies.
    const int firstLine = std::max(0, -textTop / lineHeight);
    for (int line = firstLine; line < lines; ++line) {
        const int y = textTop + line * lineHeight;
        if (y >= height) break;
        for (const Segment& segment : LineSegments(line)) {
            painter.setPen(segment.colour);
            // drawText with a point expects the baseline, hence the ascent added to the line's
            // upper edge.
            painter.drawText(segment.x, y + metrics.ascent(), segment.text);
        }
    }
    if (HasResult()) {
        const int y = textTop + lines * lineHeight;
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, y, width, lineHeight), Qt::AlignCenter, ResultLine());
    }
}

void CNotationView::SetCurrentHighlight() {
    game::ColourRuns& runs = context_.game.tree.Runs();
    const game::MoveNode* current = context_.game.Current();
    // A move whose offset lies beyond the shown text has nothing to mark, and a highlight left
    // from before must go.
    if (current->IsRoot() || current->textOffset >= shown_.size()) {
        runs.ClearHighlight();
        return;
    }
    // From the move's first character to the blank after it.
    const std::int32_t first = current->textOffset;
    qsizetype blank = shown_.indexOf(QLatin1Char(' '), first);
    if (blank < 0) blank = shown_.size();
    // The blank itself stays out: a move at offset 10 with its blank at 13 passes 10 and 12.
    runs.SetHighlight(first, static_cast<std::int32_t>(blank) - 1,
                      {static_cast<std::uint8_t>(kCurrentMove.red()),
                       static_cast<std::uint8_t>(kCurrentMove.green()),
                       static_cast<std::uint8_t>(kCurrentMove.blue())});
}

// Cuts a line into pieces of one colour with their x positions. The pieces join without gaps and
// cover the line up to the start of the next, blanks included.
std::vector<CNotationView::Segment> CNotationView::LineSegments(int line) const {
    std::vector<Segment> segments;
    if (line < 0 || line >= layout_.LineCount()) return segments;
    const game::ColourRuns& runs = context_.game.tree.Runs();
    const std::int32_t end = layout_.LineEnd(line);
    std::int32_t at = layout_.LineStarts()[static_cast<std::size_t>(line)];
    int x = kTextLeft;
    while (at < end) {
        game::RgbColour following;
        std::int32_t next = runs.NextColourChange(at, following);
        // No further change, or one beyond this line, ends the piece with the line. For a line
        // from 40 to 60 with changes at 45 and 70, the pieces are 40 to 45 and 45 to 60.
        if (next < 0 || next > end) next = end;
        const QString piece = shown_.mid(at, next - at);
        segments.push_back({x, piece, ToQColor(runs.ColourAt(at))});
        x += layout_.Width(piece);
        at = next;
    }
    return segments;
}

QString CNotationView::ResultLine() const {
    return QString::fromLatin1(game::ResultText(context_.game.header.result));
}

void CNotationView::PaintEnlargeButton(QPainter& painter) {
    const QRect button = EnlargeButton();
    const QBrush grey(kButtonGrey);
    qDrawShadePanel(&painter, button, palette(), false, 1, &grey);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(64, 64, 64));
    const int s = button.width();
    // Normal: a large window to grow into; wide: a small one to go back to.
    const QRect symbol = mode_ == Wide
                             ? QRect(button.x() + s / 4, button.y() + s / 2, s / 3, s / 4)
                             : QRect(button.x() + s / 4, button.y() + s / 4, s / 2, s / 2);
    painter.drawRect(symbol);
    painter.setBrush(kButtonGrey);
    // Hollows the large square into a frame two pixels thick; the wide mode's small one stays
    // solid.
    if (mode_ != Wide) painter.drawRect(symbol.adjusted(2, 2, -2, -2));
}

// The reverse of the hit test in Tap: the middle of a character in viewport coordinates. Returns a
// null point in compact mode, without a valid layout, for an offset outside the text and for a
// line scrolled out of view.
QPoint CNotationView::PointOfOffset(std::int32_t offset) const {
    if (mode_ == Compact || !laidOut_ || offset < 0 || offset >= shown_.size()) return {};
    const int line = layout_.LineOf(offset);
    const std::int32_t start = layout_.LineStarts()[static_cast<std::size_t>(line)];
    const int lineHeight = LineHeight();
    const int y = HeaderHeight() + (line - scroll_) * lineHeight + lineHeight / 2;
    if (y < 0 || y >= viewport()->height()) return {};
    const int x = kTextLeft + layout_.Width(QStringView(shown_).mid(start, offset - start)) +
                  layout_.Width(QStringView(shown_).mid(offset, 1)) / 2;
    return {x, y};
}

// --- mouse ----------------------------------------------------------------------

void CNotationView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // A press does nothing yet. It becomes a tap on release, the context menu when the timer runs
    // out, or nothing once the pointer is dragged away.
    pressed_ = true;
    pressPos_ = event->position().toPoint();
    longPress_.start();
}

void CNotationView::mouseMoveEvent(QMouseEvent* event) {
    if (pressed_ && (event->position().toPoint() - pressPos_).manhattanLength() >
                        QApplication::startDragDistance()) {
        // A drag is neither a click nor a long press.
        pressed_ = false;
        longPress_.stop();
    }
}

void CNotationView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    longPress_.stop();
    // The place of the press counts, not that of the release, which may differ by up to the drag
    // distance.
    Tap(pressPos_);
}

void CNotationView::contextMenuEvent(QContextMenuEvent* event) {
    // Ends a pending press first, so that the timer cannot open the menu a second time and the
    // release is no tap.
    pressed_ = false;
    longPress_.stop();
    ShowContextMenu(event->pos());
}

void CNotationView::Tap(QPoint pos) {
    // The area that reacts is two pixels larger on each side than the drawn button. It is tested
    // first, since the button works in compact mode and in training too.
    if (EnlargeButton().adjusted(-2, -2, 2, 2).contains(pos)) {
        if (mode_ == Wide)
            host_.RestoreNotation();
        else
            host_.EnlargeNotation();
        return;
    }
    // These views show a single line instead of the move text, so there is no move to hit.
    if (mode_ == Compact || context_.game.TacticsMode) return;
    UpdateLayout();
    const int lineHeight = LineHeight();
    const int fromTop = scroll_ * lineHeight - HeaderHeight() + pos.y();
    if (fromTop < 0) {
        // The players' names of the wide mode: the game's details.
        if (pos.x() < viewport()->width() - kHeaderRightZone)
            commands_.PostCommand(ID_EDIT_GAME_DETAILS);
        return;
    }
    const std::int32_t offset = layout_.OffsetAt(fromTop / lineHeight, pos.x());
    // Right of a line's last token, or below the last line, the offset is -1 and the tap has no
    // effect.
    if (offset >= 0) JumpToOffset(offset);
}

void CNotationView::JumpToOffset(std::int32_t offset) {
    game::ChessGame& game = context_.game;
    game::MoveNode* node = game.NodeAtTextOffset(offset);
    // From here on a null node stands for the start of the game, whether no node was found or the
    // root was.
    if (node && node->IsRoot()) node = nullptr;
    game::MoveNode* current = game.Current();
    if (mode_ == Wide && (node ? node == current : current->IsRoot())) {
        // The move on the board already: the view goes back to its place.
        host_.RestoreNotation();
        return;
    }
    // Stopped before the game moves to another position, so that no search goes on for the one
    // being left.
    context_.engine.Stop();
    if (node) {
        // Stops one move short, because SendReplay below plays the move itself through the common
        // move path.
        game.GoToParentOf(node);
    } else {
        while (!game.Current()->IsRoot()) game.StepBack(false);
    }
    // Lets the board show the position before the move during the short wait below.
    host_.RedrawBoard();
    ResetChecksum();
    if (node) {
        // A moment on the position before, then the move is shown (and the
        // engine's task follows) as any replayed move.
        if (mode_ != Wide) context_.platform.Wait(100);
        movePath_.SendReplay(*node);
    } else if (game.playMode == game::Analyse) {
        // At the start of the game there is no move to replay, so the analysis is requested here
        // instead of following from the move path.
        context_.engine.Request(kEngineAnalysing);
    }
}

// Reached through the listener CMainView sets on the engine information view. The repaint brings
// the compact line up to date with the analysis; the move text does not depend on the engine's
// output.
void CNotationView::EngineTick() {
    if (mode_ == Compact && context_.game.playMode == game::Analyse) viewport()->update();
}

}  // namespace velmora::views
