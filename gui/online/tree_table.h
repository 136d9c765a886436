// The ten columns of the opening-tree table as data: labels, widths and
// alignment, and the text of every cell, so the dialog that shows the table
// only lays it out. "Own" columns are the side to move's, "^" columns the
// opponent's.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "chess/move_text.h"
#include "online/tree_statistics.h"

namespace velmora::online {

enum class CellAlignment { Left, Right };

struct TreeColumn {
    std::u16string_view label;  // fixed texts, not from the message catalogue
    int width;                  // logical pixels
    CellAlignment alignment;
};

inline constexpr int TreeColumnCount = 10;
inline constexpr int TreeSortColumnAfterLoad = 1;  // N

inline constexpr std::array<TreeColumn, TreeColumnCount> TreeColumns = {{
    {u"Move", 60, CellAlignment::Left},
    {u"N", 55, CellAlignment::Right},
    {u"%", 57, CellAlignment::Right},
    {u"Elo", 45, CellAlignment::Right},
    {u"Perf", 45, CellAlignment::Right},
    {u"+", 55, CellAlignment::Right},
    {u"=", 55, CellAlignment::Right},
    {u"-", 55, CellAlignment::Right},
    {u"^Elo", 45, CellAlignment::Right},
    {u"^Perf", 45, CellAlignment::Right},
}};

// The number a column shows (1 and 3 ... 9) for the side to move `side`.
std::int64_t TreeColumnValue(const TreeEntry& entry, int column, chess::Colour side);

// The move's SAN in the position of the statistics, without its number.
std::string TreeMoveSan(const TreeStatistics& statistics, const TreeEntry& entry,
                        const chess::PieceLetters& letters);

// The text of one cell: column 0 "%d." with the move number, ".." for a
// Black move, then the SAN; column 2 "%.1f%%" with the side to move's
// score; the others "%d". Empty outside the table.
std::u16string TreeCellText(const TreeStatistics& statistics, std::size_t row, int column,
                            const chess::PieceLetters& letters);

// What the tree dialog shows and does: rows on demand, a header click sorts,
// a row click chooses that row's move. The dialog lays it out and nothing more.
class TreeTable {
  public:
    TreeTable(TreeStatistics& statistics, const chess::PieceLetters& letters)
        : statistics_(statistics), letters_(letters) {}

    std::size_t RowCount() const { return statistics_.entries.size(); }
    std::u16string Cell(std::size_t row, int column) const {
        return TreeCellText(statistics_, row, column, letters_);
    }
    // A click on a column header; the whole table is shown again afterwards.
    void SortBy(int column);
    int SortColumn() const { return statistics_.sortColumn; }
    // A click on a row: the move to play; nothing outside the rows.
    std::optional<chess::GuiMove> MoveAt(std::size_t row) const;

  private:
    TreeStatistics& statistics_;
    chess::PieceLetters letters_;
};

}  // namespace velmora::online
