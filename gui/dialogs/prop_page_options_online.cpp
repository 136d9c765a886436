/*
 * Edits one service address as text. Changed compares the field with the text the page opened
 * with, and Host parses the field afresh at each call, so no state has to be updated while the
 * user types.
 */
#include "dialogs/prop_page_options_online.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "dialogs/dialog_text.h"
#include "online/service_host.h"

namespace velmora::dialogs {

CPropPageOptionsOnline::CPropPageOptionsOnline(const std::string& host,
                                               const app::MessageCatalog& catalog, QWidget* parent)
    : QWidget(parent), opened_(host) {
    setObjectName(QStringLiteral("optionsOnline"));
    auto* label = new QLabel(DesktopText(catalog, app::DesktopText::OnlineHost), this);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    edit_ = new QLineEdit(QString::fromStdString(host), this);
    edit_->setObjectName(QStringLiteral("onlineHost"));
    // An empty field shows the default service's address as a hint only; it is not part of the
    // text that Host parses.
    edit_->setPlaceholderText(QString::fromStdString(online::DefaultServiceHost().Authority()));
    edit_->setMaxLength(300);
    label->setBuddy(edit_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(edit_);
    layout->addStretch();
}

// Since contents are compared and no flag is kept, typing the old address again counts as
// unchanged. Blanks at either end of the field are dropped first.
bool CPropPageOptionsOnline::Changed() const {
    return edit_->text().trimmed().toStdString() != opened_;
}

std::optional<std::string> CPropPageOptionsOnline::Host() const {
    const auto host = online::ParseServiceHost(edit_->text().trimmed().toStdString());
    if (!host) return std::nullopt;
    return host->Authority();
}

}  // namespace velmora::dialogs
