// The opening-tree table with real clicks: its ten columns, a header click
// sorting the rows, a row click choosing that row's move, and closing
// without a click choosing nothing.
#include "dialogs/tree_statistics_dialog.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include "chess/move_text.h"
#include "online/tree_statistics.h"

namespace velmora::dialogs {
namespace {

class TreeDialog : public ::testing::Test {
  protected:
    TreeDialog() {
        start.SetStartPosition();
        // e4 and d4 with the same N (18): the answer's order stays on the
        // first sort; Nf3 has fewer games but the highest rating.
        load = online::ParseTreeAnswer(
            "e4 x 2600 2550 10 5 3 2500 2450\n"
            "Nf3 x 2700 2500 1 1 1 2790 2400\n"
            "d4 x 2610 2560 9 6 3 2520 2440\n",
            start, 1);
        online::SortTreeStatistics(load.statistics, online::TreeSortColumnAfterLoad);
        table = std::make_unique<online::TreeTable>(load.statistics, chess::EnglishPieceLetters());
        dialog = std::make_unique<TreeStatisticsDialog>(*table);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    QString Cell(int row, int column) const {
        return dialog->Model().index(row, column).data().toString();
    }
    QStringList Moves() const {
        QStringList moves;
        for (int row = 0; row < dialog->Model().rowCount(); ++row) moves << Cell(row, 0);
        return moves;
    }
    void ClickHeader(int column) {
        QHeaderView* header = dialog->List().horizontalHeader();
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }

    chess::GuiPosition start;
    online::TreeLoad load;
    std::unique_ptr<online::TreeTable> table;
    std::unique_ptr<TreeStatisticsDialog> dialog;
};

TEST_F(TreeDialog, ShowsTheTenColumnsOfEveryRow) {
    const QStringList labels{"Move", "N", "%", "Elo", "Perf", "+", "=", "-", "^Elo", "^Perf"};
    ASSERT_EQ(dialog->Model().columnCount(), 10);
    for (int c = 0; c < 10; ++c)
        EXPECT_EQ(dialog->Model().headerData(c, Qt::Horizontal).toString(), labels[c]);
    const QStringList e4{"1.e4", "18", "69.4%", "2500", "2600", "10", "5", "3", "2450", "2550"};
    for (int c = 0; c < 10; ++c) EXPECT_EQ(Cell(0, c), e4[c]) << c;
    EXPECT_EQ(Moves(), (QStringList{"1.e4", "1.d4", "1.Nf3"}));
}

TEST_F(TreeDialog, AHeaderClickSortsLargestFirstAndKeepsTiesInOrder) {
    ClickHeader(3);  // Elo
    EXPECT_EQ(Moves(), (QStringList{"1.Nf3", "1.d4", "1.e4"}));
    ClickHeader(1);  // N: e4 and d4 tie and keep the order the Elo sort gave
    EXPECT_EQ(Moves(), (QStringList{"1.d4", "1.e4", "1.Nf3"}));
    ClickHeader(1);  // no ascending order: the same again
    EXPECT_EQ(Moves(), (QStringList{"1.d4", "1.e4", "1.Nf3"}));
}

TEST_F(TreeDialog, ARowClickChoosesItsMoveAndClosingOtherwiseChoosesNothing) {
    ClickHeader(3);
    QTableView& list = dialog->List();
    const QRect row = list.visualRect(dialog->Model().index(0, 4));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    ASSERT_TRUE(dialog->ChosenMove().has_value());
    EXPECT_EQ(chess::WriteSan(start, *dialog->ChosenMove(), chess::EnglishPieceLetters()), "Nf3");

    TreeStatisticsDialog other(*table);
    other.show();
    // Below the last row: nothing chosen, still open.
    QTest::mouseClick(other.List().viewport(), Qt::LeftButton, {},
                      QPoint(10, other.List().viewport()->height() - 3));
    EXPECT_TRUE(other.isVisible());
    other.reject();
    EXPECT_FALSE(other.ChosenMove().has_value());
}

}  // namespace
}  // namespace velmora::dialogs
