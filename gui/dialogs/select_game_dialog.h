// Select Game: the games of the current database as a virtual list (only
// the rows on screen are read, so a million games list at once), with the
// column boxes, the filter box and Search, Delete Game and another
// database. A double click, Enter or OK loads the selected game.
#pragma once

#include <QDialog>
#include <array>

#include "app/message_catalog.h"
#include "database/game_database.h"
#include "dialogs/dialog_service.h"
#include "views/game_list_model.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace velmora::dialogs {

class SelectGameDialog : public QDialog {
    Q_OBJECT

  public:
    // `services` asks the questions, shows the messages, the file dialog,
    // the Search Games form and the progress of long work.
    SelectGameDialog(const SelectGameRequest& request, const app::MessageCatalog& catalog,
                     DialogService& services, QWidget* parent = nullptr);
    ~SelectGameDialog() override;

    // What the dialog hands back; the widths as they are now.
    SelectGameResult Result() const;

    views::GameListModel& Model() const { return *model_; }
    QTableView& List() const { return *list_; }
    // The four column boxes in the order of the settings: Nr., Date, Event, Result.
    QCheckBox& ColumnBox(int flag) const { return *columnBoxes_[flag]; }
    QCheckBox& FilterBox() const { return *filterBox_; }
    QCheckBox& DeleteBox() const { return *deleteBox_; }
    QPushButton& SearchButton() const { return *searchButton_; }
    QPushButton& DatabaseButton() const { return *databaseButton_; }
    QLineEdit& DatabaseName() const { return *databaseName_; }

    void accept() override;
    void done(int result) override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void ApplyColumns();
    void FitPlayers();
    void RowClicked(const QModelIndex& index);
    void FilterBoxToggled(bool on);
    void Search();
    void ChooseDatabase();
    // Renews the index of a file another program changed, then the rows.
    void RenewIfChanged();
    void Refresh();
    void ScrollToCurrentGame();
    void RememberWidths();
    QString Text(app::MessageKey key) const;

    database::GameDatabase& database_;
    const app::MessageCatalog& catalog_;
    DialogService& services_;
    std::array<std::int32_t, 5> widths_;
    bool fitting_ = false;  // the players column is being widened to the list
    views::GameListModel* model_;
    QTableView* list_;
    std::array<QCheckBox*, 4> columnBoxes_{};
    QCheckBox* filterBox_;
    QCheckBox* deleteBox_;
    QPushButton* searchButton_;
    QPushButton* databaseButton_;
    QLineEdit* databaseName_;
    std::int32_t chosen_ = 0;
    bool closed_ = false;
    bool shown_ = false;
};

}  // namespace velmora::dialogs
