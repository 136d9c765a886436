/*
 * Paints the move text through a temporary text document, colours the current move and shifts the
 * drawing to keep that move in sight. Nothing is kept between paints: paintEvent works everything
 * out again from the game, so requesting a paint is enough after a change.
 */
#include "views/notation_placeholder.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include "game/notation_text.h"

namespace velmora::views {

CNotationPlaceholder::CNotationPlaceholder(QWidget* parent, game::ChessGame& game)
    : QFrame(parent), game_(game) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void CNotationPlaceholder::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QString text = QString::fromStdU16String(game::BuildMoveText(game_.tree));
    QTextDocument document;
    document.setDefaultFont(font());
    document.setPlainText(text);
    // The lower bound keeps the width positive in a very narrow view; a negative text width would
    // switch wrapping off.
    document.setTextWidth(std::max(10, width() - 4));
    const game::MoveNode* current = game_.Current();
    if (!current->IsRoot()) {
        // The current move from its offset up to the next blank.
        const int start = current->textOffset;
        int end = text.indexOf(u' ', start);
        // The last move may have no blank after it and then runs to the end of the text.
        if (end < 0) end = text.size();
        QTextCursor cursor(&document);
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        QTextCharFormat red;
        red.setForeground(QColor(255, 0, 0));
        cursor.mergeCharFormat(red);
    }
    // Scrolled so that the current move's line is in view.
    qreal top = 0;
    if (!current->IsRoot()) {
        QTextCursor cursor(&document);
        cursor.setPosition(current->textOffset);
        const QTextBlock block = cursor.block();
        const QTextLayout* layout = block.layout();
        const QTextLine line = layout->lineForTextPosition(cursor.positionInBlock());
        const qreal y = document.documentLayout()->blockBoundingRect(block).top() +
                        (line.isValid() ? line.y() + line.height() : 0);
        // A line ending at 250 in a view 200 high gives a top of 50, which puts that line at the
        // lower edge.
        if (y > height()) top = y - height();
    }
    painter.translate(2, -top);
    document.drawContents(&painter);
}

}  // namespace velmora::views
