// What counts as a right move in a puzzle, from the engine's lines, and how
// the engine's "info" lines are read.
#include "puzzle_rules.h"

#include <gtest/gtest.h>

#include "uci_search.h"

namespace velmora::tactics {
namespace {

// Checks the scoring rules with hand-made scores and the parser with literal engine output, so no
// engine runs. The small helpers build centipawn and mate scores and ranked lists of them, which
// the tests pass to the ranking, gap and winning rules. The parser test stands apart and reuses
// one result object from line to line.
Score Cp(int value) {
    return {false, value};
}
// A positive count means the side to move mates, a negative one that it gets mated. Mate(0) ranks
// below Mate(-1), as the worst score in the order tested below.
Score Mate(int moves) {
    return {true, moves};
}

// The moves are just "1", "2" and so on; callers must give the scores best first.
std::vector<PvLine> Lines(std::initializer_list<Score> scores) {
    std::vector<PvLine> lines;
    int n = 0;
    for (const Score& s : scores) lines.push_back({std::to_string(++n), s});
    return lines;
}

TEST(PuzzleRules, ScoresRankMatesAboveEveryCentipawnScore) {
    // Best first for the side to move.
    const Score order[] = {Mate(1),  Mate(4),  Cp(25000), Cp(900), Cp(0),
                           Cp(-900), Mate(-6), Mate(-1),  Mate(0)};
    // Comparing neighbours is enough, because a strict order between them carries over to the
    // whole list.
    for (std::size_t i = 1; i < std::size(order); ++i)
        EXPECT_GT(ScoreValue(order[i - 1]), ScoreValue(order[i])) << i;
    EXPECT_TRUE(ClearlyAhead(Mate(7), Cp(1500)));
    EXPECT_FALSE(ClearlyAhead(Mate(1), Mate(5)));  // both mate: no clear choice
    EXPECT_FALSE(ClearlyAhead(Cp(5000), Mate(9)));
    // The limit is a gap of 150: 250 against 100 is clear, 249 against 100 is not.
    EXPECT_TRUE(ClearlyAhead(Cp(250), Cp(100)));
    EXPECT_FALSE(ClearlyAhead(Cp(249), Cp(100)));
}

TEST(PuzzleRules, RightMovesAreThoseAboveTheFirstClearGap) {
    struct Case {
        std::vector<PvLine> lines;
        int legal;
        int right;
    };
    // In 600, 550, 90 the first gap is 50 and the second 460, so two moves are right. With no
    // clear gap the count is 0, except when the only legal move is given.
    const Case cases[] = {
        {Lines({Cp(400), Cp(100)}), 30, 1},
        {Lines({Cp(400), Cp(251)}), 30, 0},  // 149 behind: not clear
        {Lines({Cp(600), Cp(550), Cp(90)}), 30, 2},
        {Lines({Mate(2), Mate(3), Cp(800)}), 30, 2},
        {Lines({Mate(2), Cp(3000)}), 30, 1},
        {Lines({Cp(0)}), 1, 1},             // the only legal move
        {Lines({Cp(300), Cp(280)}), 2, 0},  // all moves given, none stands out
        {Lines({Mate(-3), Mate(-1)}), 30, 0},
    };
    for (const Case& c : cases) {
        std::string scores;
        for (const PvLine& l : c.lines) scores += std::to_string(ScoreValue(l.score)) + " ";
        EXPECT_EQ(RightMoveCount(c.lines, c.legal), c.right) << scores;
    }
}

TEST(PuzzleRules, AFirstMoveWinsWithTwoPawnsOrAMate) {
    EXPECT_TRUE(Wins(Cp(200)));
    EXPECT_FALSE(Wins(Cp(199)));
    EXPECT_TRUE(Wins(Mate(12)));
    EXPECT_FALSE(Wins(Mate(-2)));
}

TEST(UciInfo, OnlyCompleteScoredLinesAreRead) {
    InfoLine info;
    ASSERT_TRUE(ParseInfoLine(
        "info depth 12 seldepth 18 multipv 2 score cp -35 nodes 12345 nps 9 pv e2e4 e7e5", info));
    EXPECT_EQ(info.depth, 12);
    EXPECT_EQ(info.multiPv, 2);
    EXPECT_EQ(info.nodes, 12345u);
    EXPECT_FALSE(info.line.score.mate);
    EXPECT_EQ(info.line.score.value, -35);
    EXPECT_EQ(info.line.move, "e2e4");

    ASSERT_TRUE(ParseInfoLine("info depth 5 score mate -3 pv h5f7", info));
    EXPECT_TRUE(info.line.score.mate);
    EXPECT_EQ(info.line.score.value, -3);
    // The line has no multipv, so the 2 left by the previous line must be replaced by 1.
    EXPECT_EQ(info.multiPv, 1);

    // Rejected are scores that are only bounds, lines without a score, a line that is not "info",
    // and a pv with no move after it.
    for (const char* text :
         {"info depth 10 score cp 20 lowerbound nodes 5 pv e2e4",
          "info depth 10 score cp 20 upperbound pv e2e4",
          "info depth 3 currmove e2e4 currmovenumber 1", "info string NNUE evaluation enabled",
          "info depth 4 pv e2e4", "bestmove e2e4 ponder e7e5", "info depth 7 score cp 5 pv"})
        EXPECT_FALSE(ParseInfoLine(text, info)) << text;
}

}  // namespace
}  // namespace velmora::tactics
