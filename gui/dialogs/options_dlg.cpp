/*
 * Wraps the options sheet in a dialog and turns the pages' state into one OptionsResult. OK runs
 * through accept(), which can refuse and keep the dialog open; Result() is read after closing and
 * collects from the pages only if the dialog was accepted. The request is held by reference, so it
 * must live until Result() has been called.
 */
#include "dialogs/options_dlg.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/dialog_text.h"
#include "dialogs/message_boxes.h"
#include "dialogs/prop_page_options_board.h"
#include "dialogs/prop_page_options_engine.h"
#include "dialogs/prop_page_options_input.h"
#include "dialogs/prop_page_options_level.h"
#include "dialogs/prop_page_options_online.h"
#include "dialogs/prop_sheet_options.h"

namespace velmora::dialogs {

COptionsDlg::COptionsDlg(const OptionsRequest& request, const app::MessageCatalog& catalog,
                         views::BoardArt& art, QWidget* parent)
    : QDialog(parent), request_(request), catalog_(catalog) {
    setObjectName(QStringLiteral("optionsDialog"));
    setWindowTitle(QStringLiteral("Options"));
    sheet_ = new CPropSheetOptions(request, catalog, art, this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)
        ->setText(CatalogText(catalog, app::MessageKey::Cancel));
    connect(buttons, &QDialogButtonBox::accepted, this, &COptionsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &COptionsDlg::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sheet_);
    layout->addWidget(buttons);
}

void COptionsDlg::accept() {
    CPropPageOptionsOnline& online = sheet_->Online();
    // Only an edited address is checked, so one that was already stored never blocks OK. Returning
    // without QDialog::accept() keeps the dialog open with the field selected for retyping.
    if (online.Changed() && !online.Host()) {
        sheet_->setCurrentWidget(&online);
        ShowProgramMessage(this, DesktopText(catalog_, app::DesktopText::OnlineHostInvalid));
        online.HostEdit().setFocus();
        online.HostEdit().selectAll();
        return;
    }
    QDialog::accept();
}

OptionsResult COptionsDlg::Result() const {
    OptionsResult result;
    result.startPage = request_.config.optionsStartPage;
    result.playMode = request_.playMode;
    // The local variable hides QDialog::result(), hence this->. After Cancel the caller gets the
    // start page and play mode it passed in.
    if (this->result() != QDialog::Accepted) return result;
    result.accepted = true;
    result.startPage = sheet_->currentIndex();
    const CPropPageOptionsOnline& online = sheet_->Online();
    // Reported before the sheet's Changed() is asked, so a new address reaches the caller whatever
    // that returns.
    if (online.Changed()) result.onlineHost = online.Host();
    if (!sheet_->Changed()) return result;
    result.changed = true;
    result.playMode = sheet_->Input().PlayMode();
    // Starts from a copy of the request's settings, so fields that no page stores keep their
    // values.
    app::AppConfig settings = request_.config;
    sheet_->Board().StoreInto(settings);
    sheet_->Input().StoreInto(settings);
    sheet_->Engine().StoreInto(settings);
    result.settings = settings;
    result.level = sheet_->Level().StoredLevel(request_.level);
    return result;
}

}  // namespace velmora::dialogs
