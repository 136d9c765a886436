/*
 * Presents an opening tree as a sortable list in which a click on a row chooses its move. The
 * model holds no rows itself: counts, cell texts and sorting go to the caller's TreeTable, which
 * must outlive the dialog, while labels, widths and alignments come from online::TreeColumns. A
 * header click sorts that table in place, so a row number means the row in the present order, and
 * the row click looks up its move by that number.
 */
#include "dialogs/tree_statistics_dialog.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

namespace velmora::dialogs {

int TreeStatisticsModel::rowCount(const QModelIndex& parent) const {
    // A valid parent would ask for the children of a cell; a flat table has none.
    return parent.isValid() ? 0 : static_cast<int>(table_.RowCount());
}

int TreeStatisticsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : online::TreeColumnCount;
}

QVariant TreeStatisticsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    const online::TreeColumn& column =
        online::TreeColumns[static_cast<std::size_t>(index.column())];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(
            (column.alignment == online::CellAlignment::Left ? Qt::AlignLeft : Qt::AlignRight) |
            Qt::AlignVCenter);
    // For other roles an empty value leaves the view its defaults.
    if (role != Qt::DisplayRole) return {};
    return QString::fromStdU16String(
        table_.Cell(static_cast<std::size_t>(index.row()), index.column()));
}

QVariant TreeStatisticsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= online::TreeColumnCount)
        return {};
    const online::TreeColumn& column = online::TreeColumns[static_cast<std::size_t>(section)];
    if (role == Qt::DisplayRole)
        return QString::fromUtf16(column.label.data(), static_cast<qsizetype>(column.label.size()));
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(
            (column.alignment == online::CellAlignment::Left ? Qt::AlignLeft : Qt::AlignRight) |
            Qt::AlignVCenter);
    return {};
}

void TreeStatisticsModel::SortBy(int column) {
    if (column < 0 || column >= online::TreeColumnCount) return;
    // The two layout signals bracket the sort, so the view knows that rows move and lays them out
    // anew. A column out of range has already returned without a signal.
    emit layoutAboutToBeChanged();
    table_.SortBy(column);
    emit layoutChanged();
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

TreeStatisticsDialog::TreeStatisticsDialog(online::TreeTable& table, QWidget* parent)
    : QDialog(parent), table_(table) {
    setObjectName(QStringLiteral("treeStatisticsDialog"));
    // The caption is the dialog's own, as it always was.
    setWindowTitle(QStringLiteral("Dialog"));
    model_ = new TreeStatisticsModel(table_, this);
    list_ = new QTableView(this);
    list_->setObjectName(QStringLiteral("treeList"));
    list_->setModel(model_);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setShowGrid(false);
    list_->setWordWrap(false);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() + 6);
    QHeaderView* header = list_->horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    // The columns' widths, grown where the desktop's font needs more.
    int total = 0;
    for (int c = 0; c < online::TreeColumnCount; ++c) {
        const online::TreeColumn& column = online::TreeColumns[static_cast<std::size_t>(c)];
        // The first column is measured by a long move, the others by the widest percentage. If a
        // column's set width is 40 and its sample measures 42 pixels, it gets max(40, 42 + 16) =
        // 58.
        const QString sample = c == 0 ? QStringLiteral("188...Qxh8+") : QStringLiteral("100.0%");
        const int width =
            std::max(column.width, list_->fontMetrics().horizontalAdvance(sample) + 16);
        list_->setColumnWidth(c, width);
        total += width;
    }
    connect(header, &QHeaderView::sectionClicked, model_, &TreeStatisticsModel::SortBy);
    connect(list_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (!index.isValid()) return;
        chosenMove_ = table_.MoveAt(static_cast<std::size_t>(index.row()));
        // A row without a move leaves the dialog open.
        if (chosenMove_) accept();
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_);
    // The height follows the rows within limits: with a font 14 pixels high, 10 rows give 14 * 13
    // + 40 = 222, while 2 rows give 110, raised to 200.
    resize(total + 24,
           std::clamp(list_->fontMetrics().height() * (model_->rowCount() + 3) + 40, 200, 560));
}

}  // namespace velmora::dialogs
