// The opening tree of the board's position: a ten-column table (move, N,
// score, ratings and results, own and the opponent's), sorted by a click on
// a column's header; a click on a row chooses that move and closes.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <optional>

#include "chess/gui_move.h"
#include "online/tree_table.h"

class QTableView;

namespace velmora::dialogs {

// The table's rows on demand, from the toolkit-free TreeTable.
class TreeStatisticsModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    explicit TreeStatisticsModel(online::TreeTable& table, QObject* parent = nullptr)
        : QAbstractTableModel(parent), table_(table) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Sorts by the column (largest first; a second click changes nothing).
    void SortBy(int column);

  private:
    online::TreeTable& table_;
};

class TreeStatisticsDialog : public QDialog {
    Q_OBJECT

  public:
    explicit TreeStatisticsDialog(online::TreeTable& table, QWidget* parent = nullptr);

    // The move of the row clicked; nothing when the dialog closed otherwise.
    const std::optional<chess::GuiMove>& ChosenMove() const { return chosenMove_; }

    QTableView& List() const { return *list_; }
    TreeStatisticsModel& Model() const { return *model_; }

  private:
    online::TreeTable& table_;
    TreeStatisticsModel* model_;
    QTableView* list_;
    std::optional<chess::GuiMove> chosenMove_;
};

}  // namespace velmora::dialogs
