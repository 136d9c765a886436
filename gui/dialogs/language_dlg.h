// The first start's language dialog: one list of the shipped languages, the
// English one preselected; OK chooses, anything else chooses none.
#pragma once

#include <QDialog>

#include "app/language_files.h"

class QComboBox;

namespace velmora::dialogs {

class CLanguageDlg : public QDialog {
    Q_OBJECT

  public:
    static constexpr const char16_t* kPrompt =
        u"Please select your language! Bitte wählen Sie Ihre Sprache! Por favor, elija su idioma!";

    CLanguageDlg(const app::LanguageChoice& choice, QWidget* parent = nullptr);

    // After the dialog closed: the chosen entry of the choice, -1 when it was
    // not closed with OK (or the list is empty).
    int ChosenIndex() const;
    // Its name; empty when none was chosen.
    std::u16string ChosenName() const;
    QComboBox* List() const { return list_; }

  private:
    const app::LanguageChoice& choice_;
    QComboBox* list_;
};

}  // namespace velmora::dialogs
