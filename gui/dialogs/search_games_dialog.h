// Search Games: the criteria of a game search as a form. The local search
// opens it with the index's name lists and the label Event; the online
// search with the suggested names, the label Site, and the Current Position
// box and the Statistics button.
#pragma once

#include <QDialog>

#include "app/message_catalog.h"
#include "database/search_filter.h"
#include "dialogs/dialog_service.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QStringListModel;

namespace velmora::dialogs {

class SearchGamesDialog : public QDialog {
    Q_OBJECT

  public:
    SearchGamesDialog(const SearchGamesRequest& request, const app::MessageCatalog& catalog,
                      QWidget* parent = nullptr);

    // The form taken back into a filter (what OK and Statistics return).
    database::SearchFilter Filter() const;
    // Closed through the Statistics button.
    bool StatisticsPressed() const { return statistics_; }

    // Empties names, years and ratings, sets Ignore Colours, selects Both
    // and clears the result and position boxes.
    void ClearAll();

    QComboBox& WhiteField() const { return *white_; }
    QComboBox& BlackField() const { return *black_; }
    QComboBox& EventField() const { return *event_; }
    QCheckBox& IgnoreColorsBox() const { return *ignoreColors_; }
    QLineEdit& YearFromField() const { return *yearFrom_; }
    QLineEdit& YearToField() const { return *yearTo_; }
    QLineEdit& EloFromField() const { return *eloFrom_; }
    QLineEdit& EloToField() const { return *eloTo_; }
    QComboBox& EloAppliesField() const { return *eloApplies_; }
    QCheckBox& ResultBox(int result) const { return *results_[result]; }  // 0 1-0, 1 1/2, 2 0-1
    QCheckBox& CurrentPositionBox() const { return *currentPosition_; }
    QPushButton& ClearAllButton() const { return *clearAll_; }
    QPushButton& StatisticsButton() const { return *statisticsButton_; }

  private:
    void Show(const database::SearchFilter& filter);
    QString Text(app::MessageKey key) const;

    const app::MessageCatalog& catalog_;
    bool offerCurrentPosition_;
    std::uint32_t currentPositionKey_;
    bool statistics_ = false;
    QStringListModel* players_;
    QStringListModel* events_;
    QComboBox* white_;
    QComboBox* black_;
    QComboBox* event_;
    QCheckBox* ignoreColors_;
    QLineEdit* yearFrom_;
    QLineEdit* yearTo_;
    QLineEdit* eloFrom_;
    QLineEdit* eloTo_;
    QComboBox* eloApplies_;
    std::array<QCheckBox*, 3> results_{};
    QCheckBox* currentPosition_;
    QPushButton* clearAll_;
    QPushButton* statisticsButton_;
};

}  // namespace velmora::dialogs
