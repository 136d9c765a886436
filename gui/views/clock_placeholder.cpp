/*
 * Draws both sides' used time as centred text and marks the side to move, reading the clock and
 * the position afresh at each paint, so the timer needs to do no more than request one.
 */
#include "views/clock_placeholder.h"

#include <QPainter>

namespace velmora::views {
namespace {

// Part seconds are cut off and minutes run on past the hour: 65999 ms gives 1:05 and 3600000 ms
// gives 60:00.
QString Minutes(std::uint32_t ms) {
    const std::uint32_t seconds = ms / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

CClockPlaceholder::CClockPlaceholder(QWidget* parent, const ClockReadout* clock,
                                     const chess::GuiPosition& position)
    : QFrame(parent), clock_(clock), position_(position) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    connect(&timer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    timer_.start(1000);
}

void CClockPlaceholder::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const std::uint32_t white = clock_ ? clock_->UsedMs(1) : 0;
    const std::uint32_t black = clock_ ? clock_->UsedMs(0) : 0;
    painter.drawText(rect(), Qt::AlignCenter,
                     Minutes(white) + QStringLiteral("  ") + Minutes(black));
    const bool whiteToMove = position_.whiteToMove != 0;
    painter.setPen(Qt::black);
    painter.setBrush(whiteToMove ? Qt::white : Qt::black);
    // With its outline the square covers 5 pixels, so starting at width - 8 leaves the same
    // 3-pixel margin on the right as on the left.
    painter.drawRect(whiteToMove ? QRect(3, 3, 4, 4) : QRect(width() - 8, 3, 4, 4));
}

}  // namespace velmora::views
