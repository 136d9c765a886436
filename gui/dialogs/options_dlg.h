// The Options dialog: the options sheet with OK and Cancel. It takes the
// settings as the pages show them and returns what OK chose; the caller
// applies it.
#pragma once

#include <QDialog>

#include "dialogs/dialog_service.h"

namespace velmora::views {
class BoardArt;
}

namespace velmora::dialogs {

class CPropSheetOptions;

class COptionsDlg : public QDialog {
    Q_OBJECT

  public:
    COptionsDlg(const OptionsRequest& request, const app::MessageCatalog& catalog,
                views::BoardArt& art, QWidget* parent = nullptr);

    // After the dialog closed: nothing accepted unless it closed with OK.
    OptionsResult Result() const;

    CPropSheetOptions& Sheet() const { return *sheet_; }

    // OK: refused, with the reason shown and the Online page open, while the
    // address there is not valid.
    void accept() override;

  private:
    const OptionsRequest& request_;
    const app::MessageCatalog& catalog_;
    CPropSheetOptions* sheet_;
};

}  // namespace velmora::dialogs
