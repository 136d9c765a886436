/*
 * Shows the engine's progress as plain text, polling it by repainting every 750 ms. Each paint
 * takes one snapshot and builds all its text from that, so the depth, the move and the reported
 * lines belong together. Parts with nothing to report are left out, and an idle engine with an
 * empty snapshot leaves just the frame.
 */
#include "views/engine_info_placeholder.h"

#include <QPainter>

namespace velmora::views {

CEngineInfoPlaceholder::CEngineInfoPlaceholder(QWidget* parent, const FrameEngine& engine)
    : QFrame(parent), engine_(engine) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    connect(&timer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    timer_.start(750);
}

void CEngineInfoPlaceholder::paintEvent(QPaintEvent* event) {
    const EngineSnapshot snapshot = engine_.Snapshot();
    QStringList lines;
    if (snapshot.state == kEnginePondering && !snapshot.expectedMoveText.empty())
        lines << QStringLiteral("... %1").arg(QString::fromStdString(snapshot.expectedMoveText));
    // A depth of 0 means there is no search progress to show, so the move and node count are
    // dropped with it.
    if (snapshot.depth > 0) {
        QString line = QStringLiteral("%1  %2")
                           .arg(snapshot.depth)
                           .arg(QString::fromStdString(snapshot.currentMoveText));
        if (snapshot.nodes > 0) line += QStringLiteral("  (%1 nodes)").arg(snapshot.nodes);
        lines << line;
    }
    for (const EngineSnapshot::Line& reported : snapshot.lines) {
        // An entry with neither a depth nor text is an empty slot and would print as a blank row.
        if (reported.depth <= 0 && reported.text.empty()) continue;
        lines << QString::fromStdString(reported.score) + QLatin1Char('\t') +
                     QString::fromStdString(reported.text);
    }
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.drawText(rect().adjusted(4, 2, -4, -2), Qt::TextWordWrap | Qt::TextExpandTabs,
                     lines.join(QLatin1Char('\n')));
}

}  // namespace velmora::views
