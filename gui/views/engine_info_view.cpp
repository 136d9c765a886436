/*
 * Each paint takes a snapshot of the engine, has Compose turn it into text and lays that out below
 * the frame's top edge. Compose splits the text into short status items and the reported lines,
 * and says whether the lines may wrap. While the engine analyses, two buttons in the top right
 * corner change how many lines it reports; a click on one goes through ChangeLines, which restarts
 * the analysis. A timer keeps the view current and passes its tick on to a listener if one is set.
 */
#include "views/engine_info_view.h"

#include <qdrawutil.h>

#include <QMouseEvent>
#include <QPainter>

namespace velmora::views {
namespace {

using app::MessageKey;

const QColor kButtonGrey{192, 192, 192};

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

CEngineInfoView::CEngineInfoView(QWidget* parent, FrameContext& context)
    : QFrame(parent), context_(context) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    connect(&timer_, &QTimer::timeout, this, [this] {
        update();
        if (tickListener_) tickListener_();
    });
    timer_.start(kTickMs);
}

// Works from the snapshot and the message catalog alone and draws nothing. The items and the lines
// are filled independently, so either can be empty.
CEngineInfoView::Shown CEngineInfoView::Compose(const EngineSnapshot& snapshot) const {
    const app::MessageCatalog& catalog = context_.catalog;
    const auto text = [&catalog](MessageKey key) {
        return QString::fromStdU16String(catalog.Text(key));
    };
    Shown shown;
    if (snapshot.state == kEnginePondering && !snapshot.expectedMoveText.empty()) {
        const std::u16string move =
            QString::fromStdString(snapshot.expectedMoveText).toStdU16String();
        shown.items << QString::fromStdU16String(catalog.Format(MessageKey::PonderingOn, move));
    }
    const auto& lines = snapshot.lines;
    if (snapshot.depth > 0) {
        QString root;
        // Built as move(number/count): the fifth of 32 root moves reads like Nf3(5/32).
        if (!snapshot.currentMoveText.empty())
            root = QStringLiteral("%1(%2/%3)")
                       .arg(Q(snapshot.currentMoveText))
                       .arg(snapshot.currentMoveNumber)
                       .arg(snapshot.currentMoveCount);
        QString eval;
        // With several lines each one carries its own score, so the evaluation joins the status
        // item when there is exactly one.
        if (lines.size() == 1)
            eval = QStringLiteral("  %1=%2").arg(text(MessageKey::Eval), Q(lines.front().score));
        shown.items << QStringLiteral("%1=%2  %3%4")
                           .arg(text(MessageKey::Depth))
                           .arg(snapshot.depth)
                           .arg(root, eval);
    }
    if (lines.empty()) return shown;
    // This value marks a book move instead of a searched one. It is tested before the number of
    // lines, since a book move has no depth or score to print.
    if (lines.front().value == kNoEngineScore) {
        shown.wrapLines = true;
        shown.lines << QStringLiteral("Book Move %1").arg(Q(lines.front().text));
    } else if (lines.size() == 1) {
        // A single line has room to wrap, so the node count and speed follow it on a row of their
        // own. The depth label is cut to its first letter.
        if (lines.front().depth > 0) {
            shown.wrapLines = true;
            const QString depth = text(MessageKey::Depth);
            shown.lines << QStringLiteral("%1=%2   %3\n(%4 %5, %6 %7)")
                               .arg(depth.isEmpty() ? QString() : depth.left(1))
                               .arg(lines.front().depth)
                               .arg(Q(lines.front().text))
                               .arg(snapshot.nodes)
                               .arg(text(MessageKey::Nodes))
                               .arg(snapshot.nodesPerSecond)
                               .arg(text(MessageKey::NodesPerSecond));
        }
    } else {
        // Several lines stay one row each, with a tab between score and moves; those without a
        // depth yet are skipped.
        for (const EngineSnapshot::Line& line : lines)
            if (line.depth > 0)
                shown.lines << QStringLiteral("%1\t%2").arg(Q(line.score), Q(line.text));
    }
    return shown;
}

QRect CEngineInfoView::MoreLinesButton() const {
    // Ten pixels on the handheld; here at least a line of text high.
    const int side = std::max(10, fontMetrics().height());
    // One pixel stays free at the top and right: with a side of 17 in a view 300 wide, the button
    // covers x 282 to 298 and its neighbour 265 to 281.
    return {width() - 1 - side, 1, side, side};
}

QRect CEngineInfoView::FewerLinesButton() const {
    return MoreLinesButton().translated(-MoreLinesButton().width(), 0);
}

// Painting and mouse handling both ask this, so a button that is not drawn does not react to a
// click either.
bool CEngineInfoView::ButtonsShown() const {
    return context_.engine.State() == kEngineAnalysing;
}

void CEngineInfoView::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    const EngineSnapshot snapshot = context_.engine.Snapshot();
    const Shown shown = Compose(snapshot);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    const QFontMetrics metrics = fontMetrics();
    const int lineHeight = metrics.lineSpacing();
    const int side = metrics.averageCharWidth() / 2;
    QRect area = contentsRect().adjusted(side, lineHeight / 4, -side, -lineHeight / 4);
    // A long line ends at the text area's edge, not over the frame.
    painter.setClipRect(area);
    // The buttons share the first line; its text keeps clear of them.
    const int buttonsLeft = FewerLinesButton().left();
    for (const QString& item : shown.items) {
        // Each item gets its own copy of the area, so narrowing it for the buttons does not narrow
        // the lines that follow.
        QRect line = area;
        if (ButtonsShown() && line.top() < MoreLinesButton().bottom())
            line.setRight(std::min(line.right(), buttonsLeft - 2));
        painter.drawText(line, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         metrics.elidedText(item, Qt::ElideRight, line.width()));
        area.setTop(area.top() + lineHeight * 5 / 4);
    }
    if (shown.wrapLines) {
        painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         shown.lines.join(QLatin1Char('\n')));
    } else {
        for (const QString& line : shown.lines) {
            // Rows that would start at or below the bottom edge are not drawn.
            if (area.top() >= contentsRect().bottom()) break;
            painter.drawText(
                area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextExpandTabs, line);
            area.setTop(area.top() + lineHeight);
        }
    }
    if (!ButtonsShown()) return;
    // The clip set above leaves out a margin at the top and right, where the buttons partly lie,
    // so it has to go before they are drawn.
    painter.setClipping(false);
    const QBrush grey(kButtonGrey);
    painter.setPen(Qt::black);
    for (const bool more : {false, true}) {
        const QRect button = more ? MoreLinesButton() : FewerLinesButton();
        qDrawShadePanel(&painter, button, palette(), false, 1, &grey);
        const QPoint centre = button.center();
        const int half = button.width() / 4;
        painter.drawLine(centre.x() - half, centre.y(), centre.x() + half, centre.y());
        // Both buttons get the horizontal stroke; the vertical one turns the minus into a plus.
        if (more) painter.drawLine(centre.x(), centre.y() - half, centre.x(), centre.y() + half);
    }
}

void CEngineInfoView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !ButtonsShown()) {
        QFrame::mousePressEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    // The hit areas are a pixel larger on each side than the drawn buttons. Where the two then
    // overlap, the button for fewer lines wins, as it is tested first.
    if (FewerLinesButton().adjusted(-1, -1, 1, 1).contains(at))
        ChangeLines(-1);
    else if (MoreLinesButton().adjusted(-1, -1, 1, 1).contains(at))
        ChangeLines(+1);
}

// `lines` refers to the setting itself, so the assignment changes the configuration. A count
// outside kMinLines to kMaxLines returns before the engine is touched, so a click at either limit
// does not interrupt the analysis. Otherwise the order matters: stop, store the count, then
// request analysis, so that the new request is made with the new count in place.
void CEngineInfoView::ChangeLines(int delta) {
    std::int32_t& lines = context_.config.analysisLines;
    const int wanted = lines + delta;
    if (wanted < kMinLines || wanted > kMaxLines) return;
    context_.engine.Stop();
    lines = wanted;
    context_.engine.Request(kEngineAnalysing);
    update();
}

}  // namespace velmora::views
