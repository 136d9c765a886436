/*
 * Turns the entries of an opening tree into cell text and passes the table's clicks on to them. A
 * cell's row is checked and its entry picked, and the position's side to move then decides which
 * of the White and Black fields count as own and which as the opponent's. Sorting reorders the
 * shared statistics in place, so a row number means a different move after it.
 */
#include "online/tree_table.h"

#include <cstdio>

namespace velmora::online {

namespace {

std::u16string Ascii(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

}  // namespace

// Columns 3 to 5 mirror 8, 9 and 7 with the sides swapped. Columns 0 and 2 hold text and a
// percentage, so they fall to the default and give 0.
std::int64_t TreeColumnValue(const TreeEntry& e, int column, chess::Colour side) {
    const bool white = side == chess::White;
    switch (column) {
        case 1:
            return e.N();
        case 3:
            return white ? e.whiteElo : e.blackElo;
        case 4:
            return white ? e.whitePerf : e.blackPerf;
        case 5:
            return white ? e.whiteWinCount : e.blackWinCount;
        case 6:
            return e.drawCount;
        case 7:
            return white ? e.blackWinCount : e.whiteWinCount;
        case 8:
            return white ? e.blackElo : e.whiteElo;
        case 9:
            return white ? e.blackPerf : e.whitePerf;
        default:
            return 0;
    }
}

std::string TreeMoveSan(const TreeStatistics& statistics, const TreeEntry& entry,
                        const chess::PieceLetters& letters) {
    // SAN depends on the other pieces on the board, so without a position there is no text to
    // build.
    if (!statistics.position) return {};
    return chess::WriteSan(*statistics.position, entry.move, letters);
}

std::u16string TreeCellText(const TreeStatistics& statistics, std::size_t row, int column,
                            const chess::PieceLetters& letters) {
    // The row is compared unsigned, so an empty list refuses row 0 as well. The position must be
    // there before its side to move is read below.
    if (row >= statistics.entries.size() || column < 0 || column >= TreeColumnCount ||
        !statistics.position)
        return {};
    const TreeEntry& entry = statistics.entries[row];
    const chess::Colour side = statistics.position->SideToMove();
    char text[64];
    switch (column) {
        case 0: {
            std::string move = std::to_string(statistics.moveNumber) + ".";
            // With move number 12, a White move starts "12." and a Black move "12...".
            if (chess::IsBlackPiece(entry.move.piece)) move += "..";
            return Ascii(move + TreeMoveSan(statistics, entry, letters));
        }
        case 2:
            std::snprintf(text, sizeof text, "%.1f%%",
                          static_cast<double>(ScorePercent(entry, side)));
            return Ascii(text);
        default:
            return Ascii(std::to_string(TreeColumnValue(entry, column, side)));
    }
}

void TreeTable::SortBy(int column) {
    if (column < 0 || column >= TreeColumnCount) return;
    SortTreeStatistics(statistics_, column, letters_);
}

std::optional<chess::GuiMove> TreeTable::MoveAt(std::size_t row) const {
    // An empty result keeps a click below the last row from choosing a move.
    if (row >= statistics_.entries.size()) return std::nullopt;
    return statistics_.entries[row].move;
}

}  // namespace velmora::online
