// The tree answer read into a table: cells, dropped and stopped records,
// clamped numbers, and the stable descending sort.
#include "online/tree_statistics.h"

#include <gtest/gtest.h>

#include <limits>

#include "online/tree_table.h"
#include "online_test_support.h"
#include "support/temp_dir.h"

namespace velmora::online {
namespace {

using testing::After;
using testing::RecordingFrame;
using testing::Utf8;

// Returns the displayed text of all columns in order, so one comparison checks both the values and
// their places.
std::vector<std::string> Row(const TreeStatistics& s, std::size_t row) {
    std::vector<std::string> cells;
    for (int column = 0; column < TreeColumnCount; ++column)
        cells.push_back(Utf8(TreeCellText(s, row, column, chess::EnglishPieceLetters())));
    return cells;
}

// Lists the moves in the present order of the entries, without move numbers; the sort tests
// compare this list.
std::vector<std::string> Moves(const TreeStatistics& s) {
    std::vector<std::string> moves;
    for (const TreeEntry& e : s.entries)
        moves.push_back(TreeMoveSan(s, e, chess::EnglishPieceLetters()));
    return moves;
}

TEST(TreeStatistics, RowsForEitherSideToMove) {
    const chess::GuiPosition start = After("");
    // After the move and one skipped token come performance for White and Black, White's wins,
    // draws, Black's wins, and Elo for White and Black. The score is (10 + 5/2) / 18 = 69.4%.
    const TreeLoad white = ParseTreeAnswer("e4 x 2600 2550 10 5 3 2500 2450", start, 1);
    ASSERT_EQ(white.statistics.entries.size(), 1u);
    EXPECT_EQ(Row(white.statistics, 0),
              (std::vector<std::string>{"1.e4", "18", "69.4%", "2500", "2600", "10", "5", "3",
                                        "2450", "2550"}));
    const chess::GuiPosition afterE4 = After("e4");
    // The same numbers seen from Black: the own and opposing columns change places, and the score
    // is (3 + 5/2) / 18 = 30.6%. Tabs, double blanks and line breaks all just separate tokens,
    // even in the middle of a record.
    const TreeLoad black = ParseTreeAnswer("e5\tx\r\n2600  2550 10 5\n3 2500 2450\r\n", afterE4, 1);
    ASSERT_EQ(black.statistics.entries.size(), 1u);
    EXPECT_EQ(Row(black.statistics, 0),
              (std::vector<std::string>{"1...e5", "18", "30.6%", "2450", "2550", "3", "5", "10",
                                        "2500", "2600"}));
    // Local letters in the move column.
    const TreeLoad knight = ParseTreeAnswer("Nf3 x 0 0 1 0 0 0 0", start, 1);
    EXPECT_EQ(Utf8(TreeCellText(knight.statistics, 0, 0, chess::GermanPieceLetters())), "1.Sf3");
}

TEST(TreeStatistics, IncompleteLastRecordIsDroppedWithoutAMessage) {
    RecordingFrame ui;
    const chess::GuiPosition start = After("");
    // The second record has eight of its nine tokens, as when an answer is cut off. The complete
    // record before it stays.
    const TreeLoad load = ParseTreeAnswer(
        "e4 x 2600 2550 10 5 3 2500 2450\nd4 x 2600 2550 10 5 3 2500", start, 1, &ui);
    EXPECT_EQ(Moves(load.statistics), std::vector<std::string>{"e4"});
    EXPECT_EQ(load.problem, TreeLoadProblem::None);
    EXPECT_TRUE(ui.texts.empty());
    EXPECT_TRUE(ParseTreeAnswer("", start, 1).statistics.entries.empty());
    EXPECT_TRUE(ParseTreeAnswer(" \r\n\t", start, 1).statistics.entries.empty());
}

TEST(TreeStatistics, NoGamesShowsZero) {
    const chess::GuiPosition start = After("");
    // With no games the score has no divisor, so the cell must still come out as a plain zero.
    const TreeLoad load = ParseTreeAnswer("e4 x 0 0 0 0 0 0 0", start, 1);
    ASSERT_EQ(load.statistics.entries.size(), 1u);
    EXPECT_EQ(Row(load.statistics, 0)[1], "0");
    EXPECT_EQ(Row(load.statistics, 0)[2], "0.0%");
}

TEST(TreeStatistics, IllegalMoveStopsTheListWithTheMessage) {
    RecordingFrame ui;
    const chess::GuiPosition afterE4 = After("e4");
    // Nf3 is no move for Black here. The records before it are kept, and d5 is not read although
    // it would be legal.
    const TreeLoad load = ParseTreeAnswer(
        "e5 x 1 1 1 1 1 1 1\nc5 x 1 1 1 1 1 1 1\nNf3 x 1 1 1 1 1 1 1\nd5 x 1 1 1 1 1 1 1", afterE4,
        1, &ui);
    EXPECT_EQ(Moves(load.statistics), (std::vector<std::string>{"e5", "c5"}));
    EXPECT_EQ(load.problem, TreeLoadProblem::IllegalMove);
    EXPECT_EQ(load.badToken, "Nf3");
    ASSERT_EQ(ui.texts.size(), 1u);
    EXPECT_EQ(Utf8(ui.texts[0]), "Illegal Move sent!\nNf3");
    // A huge token is shown shortened.
    ui.texts.clear();
    // This token has no numbers after it and still brings a message, so a bad move is reported
    // even when its record is incomplete.
    ParseTreeAnswer(std::string(100000, 'z'), afterE4, 1, &ui);
    ASSERT_EQ(ui.texts.size(), 1u);
    EXPECT_LT(ui.texts[0].size(), 100u);
}

TEST(TreeStatistics, NumbersAreReadLikeAtoiAndClampedToTheirField) {
    const chess::GuiPosition start = After("");
    // The first record tests each field's limits and its text forms, the second the sum of three
    // maximal counts.
    const TreeLoad load = ParseTreeAnswer(
        "e4 x 70000 -70000 99999999999999999999 -5 12abc +2500x abc\n"
        "d4 x 1 1 2147483647 2147483647 2147483647 1 1",
        start, 1);
    ASSERT_EQ(load.statistics.entries.size(), 2u);
    const TreeEntry& e = load.statistics.entries[0];
    // Performance is held to 16 bits: 70000 stops at 32767 instead of wrapping round to 4464.
    EXPECT_EQ(e.whitePerf, 32767);
    EXPECT_EQ(e.blackPerf, -32768);
    // The input has twenty digits, too many even for 64 bits, and still ends at the field's
    // maximum.
    EXPECT_EQ(e.whiteWinCount, std::numeric_limits<std::int32_t>::max());
    // A negative count becomes 0, unlike a negative performance.
    EXPECT_EQ(e.drawCount, 0);
    // Reading stops at the first character that isn't a digit, a leading plus is allowed, and text
    // without digits counts as 0.
    EXPECT_EQ(e.blackWinCount, 12);
    EXPECT_EQ(e.whiteElo, 2500);
    EXPECT_EQ(e.blackElo, 0);
    // 3 * 2147483647 = 6442450941 doesn't fit in 32 bits, so the total must be formed in a wider
    // type.
    EXPECT_EQ(Row(load.statistics, 1)[1], "6442450941");
    EXPECT_EQ(Row(load.statistics, 1)[2], "50.0%");
}

TEST(TreeStatistics, SortIsStableAndDescending) {
    const chess::GuiPosition start = After("");
    // N: e4 18, d4 10, Nf3 10, c4 25. Elo: e4 2500, d4 2400, Nf3 2600, c4 2400.
    TreeLoad load = ParseTreeAnswer(
        "e4 x 0 0 10 5 3 2500 0\n"
        "d4 x 0 0 5 5 0 2400 0\n"
        "Nf3 x 0 0 4 4 2 2600 0\n"
        "c4 x 0 0 20 5 0 2400 0\n",
        start, 1);
    TreeStatistics& s = load.statistics;
    // d4 and Nf3 both have 10 games and keep the order of the answer.
    SortTreeStatistics(s, 1);
    EXPECT_EQ(Moves(s), (std::vector<std::string>{"c4", "e4", "d4", "Nf3"}));
    EXPECT_EQ(s.sortColumn, 1);
    SortTreeStatistics(s, 1);  // again: nothing changes
    EXPECT_EQ(Moves(s), (std::vector<std::string>{"c4", "e4", "d4", "Nf3"}));
    // c4 and d4 tie at 2400. c4 leads because the sort by games had put it first, although d4 came
    // earlier in the answer.
    SortTreeStatistics(s, 3);
    EXPECT_EQ(Moves(s), (std::vector<std::string>{"Nf3", "e4", "c4", "d4"}));
    SortTreeStatistics(s, 1);  // d4 and Nf3 keep the order the Elo sort gave them
    EXPECT_EQ(Moves(s), (std::vector<std::string>{"c4", "e4", "Nf3", "d4"}));
    // Descending by character code: lower-case file letters rank above the upper-case piece
    // letters, and e above d above c.
    SortTreeStatistics(s, 0);  // by SAN: pawn moves before piece moves
    EXPECT_EQ(Moves(s), (std::vector<std::string>{"e4", "d4", "c4", "Nf3"}));
    SortTreeStatistics(s, 2);  // score: d4 75%, c4 90%, e4 69.4%, Nf3 60%
    EXPECT_EQ(Moves(s), (std::vector<std::string>{"c4", "d4", "e4", "Nf3"}));
}

TEST(TreeStatistics, BlackToMoveSortsOtherWinsByWhitesWins) {
    const chess::GuiPosition afterE4 = After("e4");
    TreeLoad load =
        ParseTreeAnswer("e5 x 0 0 1 0 9 0 0\nc5 x 0 0 7 0 2 0 0\ne6 x 0 0 4 0 4 0 0", afterE4, 1);
    // For Black the opposing wins are White's: 7 for c5, 4 for e6 and 1 for e5.
    SortTreeStatistics(load.statistics, 7);
    EXPECT_EQ(Moves(load.statistics), (std::vector<std::string>{"c5", "e6", "e5"}));
    // The own wins are 9, 4 and 2, which turns the order round.
    SortTreeStatistics(load.statistics, 5);  // own wins: Black's
    EXPECT_EQ(Moves(load.statistics), (std::vector<std::string>{"e5", "e6", "c5"}));
}

TEST(TreeStatistics, TableChoosesTheRowsMoveAndSortsByHeader) {
    const chess::GuiPosition start = After("");
    TreeLoad load = ParseTreeAnswer("d4 x 0 0 1 0 0 0 0\ne4 x 0 0 5 0 0 0 0", start, 1);
    TreeTable table(load.statistics, chess::EnglishPieceLetters());
    ASSERT_EQ(table.RowCount(), 2u);
    // e4 has five games and d4 one, so the second record moves to row 0. Cell and MoveAt must both
    // follow the sorted order, or a click would pick another row's move.
    table.SortBy(1);
    EXPECT_EQ(Utf8(table.Cell(0, 0)), "1.e4");
    const auto move = table.MoveAt(0);
    ASSERT_TRUE(move);
    // File and rank count from 0, so (4, 1) is e2 and (4, 3) is e4.
    EXPECT_EQ(move->from, chess::MakeSquare(4, 1));
    EXPECT_EQ(move->to, chess::MakeSquare(4, 3));
    // Row 2 is one past the end and gives no move.
    EXPECT_FALSE(table.MoveAt(2));
    EXPECT_EQ(TreeColumns[2].label, u"%");
    EXPECT_EQ(TreeColumns[0].alignment, CellAlignment::Left);
    EXPECT_EQ(TreeColumns[9].width, 45);
}

TEST(TreeStatistics, AnswerFileIsReadOnlyUpToTheCap) {
    test_support::TempDir dir("velmora-online");
    RecordingFrame ui;
    const chess::GuiPosition start = After("");
    const std::string file = dir.File("online.tmp");
    test_support::WriteBytes(file, "e4 x 1 1 1 1 1 1 1\n");
    EXPECT_EQ(LoadTreeStatistics(file, start, 1, &ui).statistics.entries.size(), 1u);
    // The file has 19 bytes and the cap is 10. An oversized file is refused as a whole, not read
    // up to the cap.
    const TreeLoad tooLarge = LoadTreeStatistics(file, start, 1, &ui, 10);
    EXPECT_EQ(tooLarge.problem, TreeLoadProblem::CannotRead);
    EXPECT_TRUE(tooLarge.statistics.entries.empty());
    const TreeLoad missing = LoadTreeStatistics(dir.File("none.tmp"), start, 1, &ui);
    EXPECT_EQ(missing.problem, TreeLoadProblem::CannotRead);
    // Two messages for three loads: the successful one stayed silent.
    ASSERT_EQ(ui.texts.size(), 2u);
    EXPECT_EQ(Utf8(ui.texts[0]), "Unexpected error reading temp file!");
}

}  // namespace
}  // namespace velmora::online
