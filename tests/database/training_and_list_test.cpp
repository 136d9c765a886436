// The training queue and the game list: list positions with and without a
// filter, and Load Next Game with its wrap-around.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "database/game_database.h"
#include "database/puzzle_order_file.h"
#include "database_test_support.h"

namespace velmora::database {
namespace {

using testing::ReadBytes;
using testing::SampleGame;
using testing::TempDir;
using testing::WriteBytes;

// The number in the names tells the games apart: game 3 is W3 against B3. An empty line follows
// each game, the last one included, and a count of 0 gives an empty text.
std::string Games(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        const std::string number = std::to_string(i);
        text += SampleGame(std::string("W").append(number), std::string("B").append(number));
        text += "\r\n";
    }
    return text;
}

// Stores each number as four bytes, lowest first: 5 becomes 05 00 00 00 and -4 becomes FC FF FF
// FF. Written here by hand, so the tests do not depend on the code they check for the layout of
// the file.
void WriteQueue(const std::string& path, const std::vector<std::int32_t>& numbers) {
    std::string bytes;
    for (std::int32_t n : numbers)
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>((n >> (8 * i)) & 0xFF);
    WriteBytes(path, bytes);
}

TEST(TrainingQueue, NinePuzzlesComeOnceEachEarlyThirdFirst) {
    // Many seeds, because the order depends on the random numbers and a single one could meet the
    // conditions by luck. A fixed seed also makes a failure repeatable.
    for (unsigned seed = 1; seed <= 50; ++seed) {
        TempDir dir;
        const std::string pgn = dir.File("Tactics.pgn");
        WriteBytes(pgn, Games(9));
        GameDatabase db;
        ASSERT_TRUE(db.OpenDatabase(pgn));
        std::mt19937 generator(seed);
        // The generator gives 32 bits; shifting by one leaves 31, so the value fits an int and is
        // not negative.
        db.SetRandomSource([&] { return static_cast<int>(generator() >> 1); });
        std::vector<std::int32_t> order;
        for (int i = 0; i < 9; ++i) order.push_back(db.NextTrainingGame());
        std::vector<std::int32_t> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        // After sorting, a puzzle that came twice or was left out shows as a difference from 1 to
        // 9.
        ASSERT_EQ(sorted, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9})) << seed;
        // One swap across the thirds can move at most one of the first three.
        const auto early =
            std::count_if(order.begin(), order.begin() + 3, [](std::int32_t n) { return n <= 3; });
        EXPECT_GE(early, 2) << "seed " << seed;
        // The queue is used up: the tenth call starts a new one of 8 left.
        EXPECT_EQ(ReadBytes(dir.File("Tactics.pgr")).size(), 0u);
        const std::int32_t tenth = db.NextTrainingGame();
        EXPECT_GE(tenth, 1);
        EXPECT_LE(tenth, 9);
        // Nine numbers were queued and one has been taken, which leaves eight of four bytes each.
        EXPECT_EQ(ReadBytes(dir.File("Tactics.pgr")).size(), 8u * 4);
    }
}

TEST(TrainingQueue, SwapsThatChangeNothingGiveFileOrder) {
    // r1 == r2 for every swap: the queue is count ... 1, taken from the end.
    int calls = 0;
    // Calls 0 and 1 give 0, calls 2 and 3 give 7, calls 4 and 5 give 14. The two numbers drawn for
    // one swap are thus equal, as long as BuildPuzzleQueue draws exactly two per swap and none in
    // between.
    const RandomSource same = [&] { return (calls++ / 2) * 7; };
    const std::vector<std::int32_t> queue = BuildPuzzleQueue(9, same);
    EXPECT_EQ(queue, (std::vector<std::int32_t>{9, 8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_TRUE(BuildPuzzleQueue(0, same).empty());
}

TEST(TrainingQueue, DamagedQueueIsRebuilt) {
    // The database has five games, so valid numbers are 1 to 5. In {40, 2} the entry to be taken
    // next is fine by itself, which shows that the whole queue is checked and not just its end.
    const struct {
        const char* name;
        std::vector<std::int32_t> queue;
        std::string extra;  // bytes after the numbers
    } cases[] = {
        {"number beyond the games", {2, 3, 12}, ""},
        {"zero", {0, 1}, ""},
        {"negative", {-4, 1}, ""},
        {"an earlier entry beyond the games", {40, 2}, ""},
        {"size not a multiple of 4", {2, 3}, "\x01"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string pgn = dir.File("t.pgn");
        WriteBytes(pgn, Games(5));
        WriteQueue(dir.File("t.pgr"), c.queue);
        // Adds the extra bytes behind the numbers: {2, 3} with one more byte makes 9, which is no
        // whole number of entries.
        WriteBytes(dir.File("t.pgr"), ReadBytes(dir.File("t.pgr")) + c.extra);
        GameDatabase db;
        ASSERT_TRUE(db.OpenDatabase(pgn));
        // No random source is set here, so the test can ask for a valid number but not for a
        // particular one. The file size below is what proves the rebuild: using up {2, 3, 12}
        // would leave 8 bytes, a new queue leaves 16.
        const std::int32_t next = db.NextTrainingGame();
        EXPECT_GE(next, 1) << c.name;
        EXPECT_LE(next, 5) << c.name;
        // A fresh queue of 5 with one taken.
        EXPECT_EQ(ReadBytes(dir.File("t.pgr")).size(), 4u * 4) << c.name;
    }
}

TEST(TrainingQueue, ValidQueueIsTakenFromItsEnd) {
    TempDir dir;
    const std::string pgn = dir.File("t.pgn");
    WriteBytes(pgn, Games(5));
    // Games 2 and 3 are missing, as in a queue that is partly used up. That is no damage, and the
    // remaining numbers must be kept in their order.
    WriteQueue(dir.File("t.pgr"), {5, 1, 4});
    GameDatabase db;
    ASSERT_TRUE(db.OpenDatabase(pgn));
    EXPECT_EQ(db.NextTrainingGame(), 4);
    EXPECT_EQ(db.NextTrainingGame(), 1);
    EXPECT_EQ(db.NextTrainingGame(), 5);
    EXPECT_EQ(ReadBytes(dir.File("t.pgr")).size(), 0u);

    GameDatabase empty;
    WriteBytes(dir.File("e.pgn"), "");
    ASSERT_TRUE(empty.OpenDatabase(dir.File("e.pgn")));
    // A database without games has nothing to queue; 0 is the answer for no game.
    EXPECT_EQ(empty.NextTrainingGame(), 0);
}

TEST(GameList, NextGameWrapsAroundWithAndWithoutFilter) {
    TempDir dir;
    const std::string pgn = dir.File("db.pgn");
    WriteBytes(pgn, Games(5));
    GameDatabase db;
    ASSERT_TRUE(db.OpenDatabase(pgn));
    // The current game is still 0 after opening, so there is no place to go on from.
    EXPECT_FALSE(db.NextGameToLoad().has_value());  // nothing loaded yet

    const struct {
        bool filter;
        std::int32_t current;
        std::int32_t next;  // 0: none
        bool wrapped;
    } cases[] = {
        {false, 1, 2, false}, {false, 4, 5, false}, {false, 5, 1, true}, {true, 2, 4, false},
        {true, 4, 5, false},  {true, 5, 2, true},   {true, 3, 0, false},  // the current game is not
                                                                          // in the filtered list
    };
    // Set once for all cases. The entries with filter false show that the list is ignored while
    // the filter is off: after game 4 comes 5, and after 5 comes 1, which is not in this list.
    db.filteredGames = {2, 4, 5};
    for (const auto& c : cases) {
        db.filterActive = c.filter;
        db.currentGame = c.current;
        const auto next = db.NextGameToLoad();
        // Leaves the pass here, as the checks below would read an empty optional.
        if (c.next == 0) {
            EXPECT_FALSE(next.has_value()) << c.current;
            continue;
        }
        ASSERT_TRUE(next.has_value()) << c.current;
        EXPECT_EQ(next->game, c.next) << c.current;
        EXPECT_EQ(next->wrapped, c.wrapped) << c.current;
    }
}

TEST(GameList, PositionsFollowTheFilter) {
    TempDir dir;
    const std::string pgn = dir.File("db.pgn");
    WriteBytes(pgn, Games(5));
    GameDatabase db;
    ASSERT_TRUE(db.OpenDatabase(pgn));
    // Without a filter the position in the list is the game number itself. Positions count from 1,
    // and 0 means no such position or game.
    db.currentGame = 4;
    EXPECT_EQ(db.GamesInList(), 5);
    EXPECT_EQ(db.GameAtListPosition(3), 3);
    EXPECT_EQ(db.GameAtListPosition(6), 0);
    EXPECT_EQ(db.ListPositionOfCurrentGame(), 4);

    // Position and number now differ: game 4 stands at position 2. Position 3 is past the end of
    // the list, although the database does have a game 3.
    db.filteredGames = {2, 4};
    db.filterActive = true;
    EXPECT_EQ(db.GamesInList(), 2);
    EXPECT_EQ(db.GameAtListPosition(2), 4);
    EXPECT_EQ(db.GameAtListPosition(3), 0);
    EXPECT_EQ(db.ListPositionOfCurrentGame(), 2);
    // Game 3 exists but the filter hides it, so it has no position.
    db.currentGame = 3;
    EXPECT_EQ(db.ListPositionOfCurrentGame(), 0);

    // Opening a database clears the filter and the current game.
    ASSERT_TRUE(db.OpenDatabase(pgn));
    EXPECT_FALSE(db.filterActive);
    EXPECT_TRUE(db.filteredGames.empty());
    EXPECT_EQ(db.currentGame, 0);
}

}  // namespace
}  // namespace velmora::database
