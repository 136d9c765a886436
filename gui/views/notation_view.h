// The game record as wrapped, coloured move text with the current move in
// red. A click on a move jumps to it (and replays it through the frame's
// move path); a right click or a long press opens the context menu that
// edits the record; the enlarge button gives the view the whole main area.
// Below the board in a short strip it shows one line only: the last move,
// the level, a tactics prompt or the engine's current line.
//
// The text and its colours come from the game record; this view only lays
// them out and draws them. The layout runs again only when the text, the
// current move, the result or the size changed (a checksum tells), so a long
// game costs nothing while it merely repaints.
#pragma once

#include <QAbstractScrollArea>
#include <QMenu>
#include <QTimer>
#include <cstdint>
#include <vector>

#include "views/command_sink.h"
#include "views/frame_context.h"
#include "views/move_path.h"
#include "views/notation_layout.h"
#include "views/notation_view_host.h"

namespace velmora::views {

class CNotationView : public QAbstractScrollArea {
    Q_OBJECT

  public:
    enum DisplayMode { Compact = 0, Normal = 1, Wide = 2 };

    // Held this long without moving, a press opens the context menu.
    static constexpr int kLongPressMs = 600;
    // The colour of the current move.
    static inline const QColor kCurrentMove{255, 0, 0};

    CNotationView(QWidget* parent, FrameContext& context, CommandSink& commands, MovePath& movePath,
                  NotationViewHost& host);

    // The next paint lays the text out again (a refresh of the views).
    void ResetChecksum();
    // Decides the display mode from the view's size against the main area.
    void UpdateDisplayMode();
    // Lays the text out now when its checksum changed, and scrolls the
    // current move's line to the top as far as the text allows.
    void UpdateLayout();
    // The engine information's timer: the one-line analysis follows it.
    void EngineTick();
    // Scrolls by whole pages (Page Up / Page Down).
    void ScrollPages(int pages);

    DisplayMode Mode() const { return mode_; }
    int LineHeight() const;
    int VisibleLines() const;
    int HeaderHeight() const;
    int ScrollPosition() const { return scroll_; }
    int LargestScrollPosition() const { return largestScroll_; }
    const NotationLayout& Lines() const { return layout_; }
    // The text the view shows, with white space as drawn (blanks).
    const QString& ShownText() const { return shown_; }
    // The one line of the compact mode.
    QString CompactText() const;
    // The enlarge button, in viewport coordinates.
    QRect EnlargeButton() const;
    // Where the character at `offset` is drawn (viewport coordinates; the
    // middle of its line), or an invalid point when it is not on the screen.
    QPoint PointOfOffset(std::int32_t offset) const;
    // A piece of a line drawn in one colour, at x pixels from the left.
    struct Segment {
        int x = 0;
        QString text;
        QColor colour;
    };
    // How line `line` of the layout is drawn, the current move in red.
    std::vector<Segment> LineSegments(int line) const;
    // The context menu, with the states it showed last.
    QMenu* ContextMenu() const { return menu_; }
    // How often the text was laid out (a repaint alone never lays it out).
    int LayoutRuns() const { return layoutRuns_; }
    // The checksum of the text as last laid out.
    static std::uint32_t Checksum(const std::u16string& text, std::int32_t currentOffset,
                                  bool hasResult);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void BuildContextMenu();
    void ShowContextMenu(QPoint viewportPos);
    void Tap(QPoint pos);
    void JumpToOffset(std::int32_t offset);
    void Layout(const std::u16string& text);
    void SetScrollRange();
    void PaintCompact(QPainter& painter);
    void PaintText(QPainter& painter);
    void PaintEnlargeButton(QPainter& painter);
    void SetCurrentHighlight();
    QString ResultLine() const;
    bool HasResult() const;
    std::int32_t CurrentOffset() const;

    FrameContext& context_;
    CommandSink& commands_;
    MovePath& movePath_;
    NotationViewHost& host_;
    QMenu* menu_ = nullptr;

    DisplayMode mode_ = Normal;
    NotationLayout layout_;
    QString shown_;
    // What the layout was made for; 0 with laidOut_ false forces a new one.
    std::uint32_t checksum_ = 0;
    std::size_t laidOutLength_ = 0;
    const game::MoveNode* laidOutCurrent_ = nullptr;
    bool laidOut_ = false;
    int layoutRuns_ = 0;
    int scroll_ = 0;
    int largestScroll_ = 0;

    // A left press waits to see whether it becomes a long press.
    QTimer longPress_;
    QPoint pressPos_;
    bool pressed_ = false;
};

}  // namespace velmora::views
