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

QString CNotationPlaceholder::Prompt() const {
    if (!game_.TacticsMode) return {};
    // The trainee's side: the side to move at the puzzle's start.
    const std::string& fen = game_.header.fen;
    const std::size_t blank = fen.find(' ');
    const bool traineeWhite = blank == std::string::npos || fen.compare(blank + 1, 1, "b") != 0;
    return QString::fromStdU16String(catalog_.Text(traineeWhite
                                                       ? app::MessageKey::TacticsWhiteToMove
                                                       : app::MessageKey::TacticsBlackToMove)) +
           QLatin1Char('\n');
}

int CNotationPlaceholder::PromptLength() const {
    return static_cast<int>(Prompt().size());
}

QString CNotationPlaceholder::DisplayedText() const {
    QString moves = QString::fromStdU16String(game::BuildMoveText(game_.tree));
    if (game_.TacticsMode) {
        // The solution stays hidden: only the moves played so far.
        const game::MoveNode* current = game_.Current();
        if (current->IsRoot()) {
            moves.clear();
        } else if (const int end = moves.indexOf(u' ', current->textOffset); end >= 0) {
            moves.truncate(end);
        }
    }
    return Prompt() + moves;
}

void CNotationPlaceholder::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const game::MoveNode* current = game_.Current();
    const QString text = DisplayedText();
    const int prompt = PromptLength();
    QTextDocument document;
    document.setDefaultFont(font());
    document.setPlainText(text);
    document.setTextWidth(std::max(10, width() - 4));
    if (!current->IsRoot()) {
        // The current move from its offset up to the next blank.
        const int start = prompt + current->textOffset;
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
        cursor.setPosition(prompt + current->textOffset);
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
