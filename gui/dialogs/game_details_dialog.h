// Game Details: the current game's header as a form (players, event, site,
// date, result, and a selector over Round, the ratings and every further
// tag). In save mode it also names the database the game goes to (another
// one chosen or a new one made through its button) and offers to replace
// the game last loaded instead of appending.
#pragma once

#include <QDialog>
#include <string>
#include <utility>
#include <vector>

#include "app/message_catalog.h"
#include "dialogs/dialog_service.h"
#include "game/game_header.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora::dialogs {

class GameDetailsDialog : public QDialog {
    Q_OBJECT

  public:
    GameDetailsDialog(const GameDetailsRequest& request, const app::MessageCatalog& catalog,
                      DialogService& services, QWidget* parent = nullptr);

    // The header as the form holds it; entries are added or changed, never removed.
    game::GameHeader Header() const;
    bool Replace() const;

    QComboBox& WhiteField() const { return *white_; }
    QComboBox& BlackField() const { return *black_; }
    QLineEdit& EventField() const { return *event_; }
    QLineEdit& SiteField() const { return *site_; }
    QLineEdit& DateField() const { return *date_; }
    QComboBox& ResultField() const { return *result_; }
    QComboBox& TagSelector() const { return *selector_; }
    QLineEdit& TagValue() const { return *tagValue_; }
    QLineEdit& DatabaseName() const { return *databaseName_; }
    QPushButton& DatabaseButton() const { return *databaseButton_; }
    QCheckBox& ReplaceBox() const { return *replace_; }

    void accept() override;

  private:
    void SelectorChanged(int index);
    void StoreTagValue();
    void ChooseDatabase();
    void ShowDatabase();
    QString Text(app::MessageKey key) const;

    game::GameHeader original_;
    bool saveMode_;
    database::GameDatabase* database_;
    const app::MessageCatalog& catalog_;
    DialogService& services_;
    // Round, White Elo, Black Elo, then every further tag: name and value.
    std::vector<std::pair<std::string, QString>> tags_;
    int selected_ = 0;
    bool replaceOffered_ = false;  // a game of this database was loaded
    QComboBox* white_;
    QComboBox* black_;
    QLineEdit* event_;
    QLineEdit* site_;
    QLineEdit* date_;
    QComboBox* result_;
    QComboBox* selector_;
    QLineEdit* tagValue_;
    QLabel* databaseLabel_;
    QLineEdit* databaseName_;
    QPushButton* databaseButton_;
    QCheckBox* replace_;
};

}  // namespace velmora::dialogs
