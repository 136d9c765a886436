/*
 * Both functions build a box on the stack and block in exec() until the user has answered, so the
 * caller continues with the answer known.
 */
#include "dialogs/message_boxes.h"

#include <QMessageBox>

namespace velmora::dialogs {

void ShowProgramMessage(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(kProgramName), text, QMessageBox::Ok,
                    parent);
    box.setTextFormat(Qt::PlainText);
    box.setObjectName(QStringLiteral("programMessage"));
    box.exec();
}

bool AskProgramQuestion(QWidget* parent, const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::Question,
                    caption.isEmpty() ? QString::fromLatin1(kProgramName) : caption, text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    box.setObjectName(QStringLiteral("programQuestion"));
    // Enter therefore answers Yes.
    box.setDefaultButton(QMessageBox::Yes);
    // Escape or closing the box counts as No, the only button with a declining role.
    return box.exec() == QMessageBox::Yes;
}

}  // namespace velmora::dialogs
