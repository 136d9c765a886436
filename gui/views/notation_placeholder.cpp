#include "views/notation_placeholder.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include "game/notation_text.h"

namespace velmora::views {

CNotationPlaceholder::CNotationPlaceholder(QWidget* parent, game::ChessGame& game,
                                           const app::MessageCatalog& catalog)
    : QFrame(parent), game_(game), catalog_(catalog) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void CNotationPlaceholder::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    QString prompt;
    if (game_.TacticsMode)
        prompt = QString::fromStdU16String(catalog_.Text(
                     game_.position.whiteToMove ? app::MessageKey::TacticsWhiteToMove
                                                : app::MessageKey::TacticsBlackToMove)) +
                 QLatin1Char('\n');
    const QString moves = QString::fromStdU16String(game::BuildMoveText(game_.tree));
    const QString text = prompt + moves;
    QTextDocument document;
    document.setDefaultFont(font());
    document.setPlainText(text);
    document.setTextWidth(std::max(10, width() - 4));
    const game::MoveNode* current = game_.Current();
    if (!current->IsRoot()) {
        // The current move from its offset up to the next blank.
        const int start = static_cast<int>(prompt.size()) + current->textOffset;
        int end = text.indexOf(u' ', start);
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
        cursor.setPosition(static_cast<int>(prompt.size()) + current->textOffset);
        const QTextBlock block = cursor.block();
        const QTextLayout* layout = block.layout();
        const QTextLine line = layout->lineForTextPosition(cursor.positionInBlock());
        const qreal y = document.documentLayout()->blockBoundingRect(block).top() +
                        (line.isValid() ? line.y() + line.height() : 0);
        if (y > height()) top = y - height();
    }
    painter.translate(2, -top);
    document.drawContents(&painter);
}

}  // namespace velmora::views
