/*
 * Once a second the view checks for a loss on time and then repaints. Each paint reads the clock,
 * the engine state and the game through the shared context, so no time is stored here. One test
 * decides whether a clock level applies, and both the displayed values and the loss check depend
 * on it, which keeps a loss from being announced while thinking times are on show.
 */
#include "views/clock_view.h"

#include <QPainter>

namespace velmora::views {
namespace {

// Clock sides: 1 White, 0 Black.
constexpr int kWhite = 1;
constexpr int kBlack = 0;
// The level types whose clock counts down.
constexpr int kLevelBlitz = 1;
constexpr int kLevelTimeControls = 4;

// The value is in seconds: 3599 gives 59:59, while 3725 is first cut to 62 minutes and gives 1:02.
QString Part(std::int64_t value, QChar separator) {
    // From an hour on, hours and minutes.
    if (value >= 3600) value /= 60;
    return QStringLiteral("%1%2%3")
        .arg(value / 60)
        .arg(separator)
        .arg(value % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

CClockView::CClockView(QWidget* parent, FrameContext& context) : QFrame(parent), context_(context) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    connect(&timer_, &QTimer::timeout, this, [this] {
        CheckTimeLoss();
        update();
    });
    timer_.start(kTickMs);
}

bool CClockView::ClockLevelShown() const {
    const ClockReadout* clock = context_.clock;
    if (!clock) return false;
    const int type = clock->LevelType();
    return (type == kLevelBlitz || type == kLevelTimeControls) &&
           context_.game.playMode != game::Analyse && !context_.game.TacticsMode;
}

CClockView::Values CClockView::CurrentValues() const {
    Values values;
    const ClockReadout* clock = context_.clock;
    if (!clock) return values;
    if (ClockLevelShown()) {
        values.remaining = true;
        // The clock reports negative seconds once the time is used up, so they are held at 0 for
        // display.
        values.white = std::max<std::int64_t>(0, clock->RemainingSeconds(kWhite));
        values.black = std::max<std::int64_t>(0, clock->RemainingSeconds(kBlack));
    } else {
        values.white = clock->MoveMs(kWhite) / 1000;
        values.black = clock->MoveMs(kBlack) / 1000;
    }
    return values;
}

// Reads the clock directly, because CurrentValues has already raised negative times to 0. Exactly
// 0 seconds left is not yet a loss, and games between two humans are skipped.
void CClockView::CheckTimeLoss() {
    const ClockReadout* clock = context_.clock;
    if (!clock || !ClockLevelShown() || context_.game.playMode == game::HumanHuman) return;
    // The game keeps the once-per-game flag (a new game sets it again).
    for (const int side : {kWhite, kBlack})
        if (clock->RemainingSeconds(side) < 0)
            context_.game.AnnounceTimeLoss(side == kWhite ? chess::White : chess::Black);
}

QString CClockView::ShownText() const {
    const Values values = CurrentValues();
    QChar separators[2] = {QLatin1Char(':'), QLatin1Char(':')};  // White, Black
    const ClockReadout* clock = context_.clock;
    if (clock && clock->Running() && context_.engine.State() != kEngineIdle) {
        // The running side's separator blinks with its seconds.
        const int side = clock->RunningSide();
        std::int64_t value = side == kWhite ? values.white : values.black;
        // A remaining time held at 0 would stop the blinking, so the time spent on the move takes
        // over.
        if (value < 1) value = clock->MoveMs(side) / 1000;
        // Odd seconds hide the separator: 299 seconds shows \"4 59\" and 298 shows \"4:58\". The
        // test uses whole seconds, so the blinking goes on even when hours and minutes are shown.
        if (value % 2 != 0) separators[side == kWhite ? 0 : 1] = QLatin1Char(' ');
    }
    return Part(values.white, separators[0]) + QStringLiteral("  ") +
           Part(values.black, separators[1]);
}

bool CClockView::WhiteToMove() const {
    return context_.game.position.whiteToMove != 0;
}

QRect CClockView::SideToMoveDot() const {
    // Four pixels on the handheld; here half a line of text, so it is seen.
    const int side = std::max(4, fontMetrics().height() / 2);
    const QRect area = contentsRect();
    // Both places leave one free pixel to the side edge of the contents, as right() is the last
    // pixel inside.
    return WhiteToMove() ? QRect(area.left() + 1, area.top() + 1, side, side)
                         : QRect(area.right() - side, area.top() + 1, side, side);
}

void CClockView::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect area = contentsRect();
    // As large as the view allows: a clock is read at a glance.
    QFont font = this->font();
    const QString text = ShownText();
    const QString widest = QStringLiteral("00:00  00:00");
    int pixels = std::max(8, area.height() * 3 / 5);
    font.setPixelSize(pixels);
    // Measuring a fixed sample instead of the current text keeps the font size steady while the
    // digits change.
    const int advance = QFontMetrics(font).horizontalAdvance(widest);
    // At a height of 40 the font starts at 24 pixels; if the sample is then 150 wide in an area of
    // 100, it shrinks to 24 * 100 * 9 / 10 / 150 = 14. It does not go below 8.
    if (advance > area.width() * 9 / 10)
        font.setPixelSize(std::max(8, pixels * area.width() * 9 / 10 / std::max(1, advance)));
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(area, Qt::AlignCenter, text);

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0, 0, 0));
    painter.setBrush(WhiteToMove() ? Qt::white : Qt::black);
    painter.drawEllipse(SideToMoveDot());
}

}  // namespace velmora::views
