/*
 * Fills one list with the languages on offer and reads the answer back once the dialog has closed.
 * Rows are added in the order of choice.languages, so a row number is also an index into that
 * vector; ChosenIndex and ChosenName depend on this. Only a reference to the choice is kept, so
 * the caller's object must outlive the dialog and stay unchanged until the name has been read.
 */
#include "dialogs/language_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::dialogs {

CLanguageDlg::CLanguageDlg(const app::LanguageChoice& choice, QWidget* parent)
    : QDialog(parent), choice_(choice), list_(new QComboBox(this)) {
    setWindowTitle(QStringLiteral("Language"));
    setObjectName(QStringLiteral("languageDialog"));
    auto* prompt = new QLabel(QString::fromUtf16(kPrompt), this);
    prompt->setTextFormat(Qt::PlainText);
    prompt->setWordWrap(true);
    prompt->setBuddy(list_);
    for (const app::LanguageFile& language : choice.languages)
        list_->addItem(QString::fromStdU16String(language.name));
    // A negative value means no preselection; the combo box then stays on the first row it was
    // given, if there is one.
    if (choice.preselected >= 0) list_->setCurrentIndex(choice.preselected);
    list_->setObjectName(QStringLiteral("languageList"));
    list_->setAccessibleName(QStringLiteral("Language"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!choice.languages.empty());
    buttons->button(QDialogButtonBox::Ok)->setAccessibleName(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(list_);
    layout->addWidget(buttons);
    setMinimumWidth(360);
}

int CLanguageDlg::ChosenIndex() const {
    // result() is also not Accepted before the dialog has closed, so asking too early gives -1.
    if (result() != QDialog::Accepted) return -1;
    const int index = list_->currentIndex();
    // An empty combo box reports -1, which must not be cast and used as an index.
    return index >= 0 && static_cast<std::size_t>(index) < choice_.languages.size() ? index : -1;
}

std::u16string CLanguageDlg::ChosenName() const {
    const int index = ChosenIndex();
    return index < 0 ? std::u16string() : choice_.languages[static_cast<std::size_t>(index)].name;
}

}  // namespace velmora::dialogs
