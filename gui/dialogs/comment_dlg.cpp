/*
 * Edits one move's comment and its annotations from three groups. The constructor takes the
 * starting state from BeginCommentEdit into start_ and fills the lists and the text box from it;
 * Edit reads the widgets back over a copy of start_. The selected indices are positions within a
 * group, while AnnotationList holds the groups one after another, so filling the lists needs a
 * running offset.
 */
#include "dialogs/comment_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "chess/text_encoding.h"
#include "game/nag_table.h"

namespace velmora::dialogs {
namespace {

using app::MessageKey;

QString Plain(const std::u16string& text) {
    return QString::fromStdU16String(text).remove(QLatin1Char('&'));
}

// Prefers the catalogue text of the entry's message key; an entry without a key, or with one
// FindMessageKey does not know, shows its symbol.
QString EntryText(const game::AnnotationEntry& entry, const app::MessageCatalog& catalog) {
    if (!entry.messageKey.empty())
        if (const auto key = app::FindMessageKey(entry.messageKey))
            return QString::fromStdU16String(catalog.Text(*key));
    return QString::fromLatin1(entry.symbol.data(), static_cast<qsizetype>(entry.symbol.size()));
}

}  // namespace

CCommentDlg::CCommentDlg(const game::MoveNode& node, const app::MessageCatalog& catalog,
                         QWidget* parent)
    : QDialog(parent), start_(game::BeginCommentEdit(node)) {
    setObjectName(QStringLiteral("commentDialog"));
    setWindowTitle(Plain(catalog.Text(MessageKey::Comment)));

    // The number and a dot, two more dots for Black, then the move: 12.e4 for White, 12...e5 for
    // Black.
    move_ = new QLabel(QStringLiteral("%1.%2%3")
                           .arg(node.moveNumber)
                           .arg(node.IsBlackMove() ? QStringLiteral("..") : QString())
                           .arg(QString::fromLatin1(node.sanLocal)),
                       this);
    move_->setObjectName(QStringLiteral("move"));
    move_->setTextFormat(Qt::PlainText);

    auto* lists = new QHBoxLayout;
    int first = 0;
    for (int group = 0; group < 3; ++group) {
        auto* list = new QComboBox(this);
        list->setObjectName(QStringLiteral("annotations%1").arg(group + 1));
        for (int i = 0; i < game::AnnotationGroupSizes[group]; ++i)
            list->addItem(
                EntryText(game::AnnotationList()[static_cast<std::size_t>(first + i)], catalog));
        // Group sizes of 4, 3 and 2, for example, would make the groups start at 0, 4 and 7.
        first += game::AnnotationGroupSizes[group];
        // -1 (nothing selected) for an annotation the list does not offer.
        list->setCurrentIndex(start_.selected[group]);
        lists_[static_cast<std::size_t>(group)] = list;
        lists->addWidget(list);
    }

    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("commentText"));
    text_->setAccessibleName(Plain(catalog.Text(MessageKey::Text)));
    text_->setPlainText(QString::fromStdU16String(chess::DecodeText(start_.comment)));
    // Tab moves the focus on instead of putting a tab character into the comment.
    text_->setTabChangesFocus(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(Plain(catalog.Text(MessageKey::Cancel)));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(move_);
    layout->addLayout(lists);
    auto* textLabel = new QLabel(Plain(catalog.Text(MessageKey::Text)), this);
    textLabel->setBuddy(text_);
    layout->addWidget(textLabel);
    layout->addWidget(text_);
    layout->addWidget(buttons);
    text_->setFocus();
}

game::CommentEdit CCommentDlg::Edit() const {
    // The copy carries over whatever the edit holds besides the indices and the text. A list still
    // without a selection gives back -1, the value it was opened with.
    game::CommentEdit edit = start_;
    for (int group = 0; group < 3; ++group)
        edit.selected[group] = lists_[static_cast<std::size_t>(group)]->currentIndex();
    edit.comment = chess::EncodeUtf8(text_->toPlainText().toStdU16String());
    return edit;
}

}  // namespace velmora::dialogs
