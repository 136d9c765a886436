// A database another program wrote to after it was indexed, and long work
// the user cancels: games appended elsewhere are indexed on and survive a
// rewrite, any other change is indexed anew before anything is written, and
// a cancelled index build or search leaves the database as it was.
#include <gtest/gtest.h>

#include <atomic>

#include "database/companion_files.h"
#include "database/game_database.h"
#include "database/game_io.h"
#include "database_test_support.h"

namespace velmora::database {
namespace {

using testing::Exists;
using testing::ReadBytes;
using testing::SampleGame;
using testing::SetAge;
using testing::TempDir;
using testing::WriteBytes;

std::string Games(std::initializer_list<const char*> whites) {
    std::string file;
    for (const char* white : whites) file += "\r\n" + SampleGame(white, "Opponent");
    return file;
}

std::string WhiteOf(GameDatabase& db, std::int32_t n) {
    game::GameHeader header;
    return ReadGameHeader(db, n, header) ? header.white : "(none)";
}

class ChangedOnDisk : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteBytes(pgn, Games({"A", "B", "C"}));
        SetAge(pgn, 100);
        ASSERT_TRUE(db.OpenDatabase(pgn));
        db.currentGame = 2;
        db.filteredGames = {1, 3};
        db.filterActive = true;
        EXPECT_FALSE(db.ChangedSinceIndexed());
        EXPECT_EQ(db.RenewIndexIfChanged(), IndexRenewal::Unchanged);
    }

    TempDir dir;
    const std::string pgn = dir.File("db.pgn");
    GameDatabase db;
};

TEST_F(ChangedOnDisk, GamesAppendedElsewhereAreIndexedOnAndKeepTheNumbers) {
    WriteBytes(pgn, Games({"A", "B", "C", "D"}));
    EXPECT_TRUE(db.ChangedSinceIndexed());
    EXPECT_EQ(db.RenewIndexIfChanged(), IndexRenewal::Grown);
    EXPECT_EQ(db.NumberOfGames(), 4);
    EXPECT_EQ(WhiteOf(db, 4), "D");
    // The numbers still name the same games: nothing the list or the frame
    // knows becomes wrong.
    EXPECT_EQ(db.currentGame, 2);
    EXPECT_TRUE(db.filterActive);
    EXPECT_EQ(db.filteredGames, (std::vector<std::int32_t>{1, 3}));
    EXPECT_FALSE(db.ChangedSinceIndexed());
}

TEST_F(ChangedOnDisk, ARewriteAfterAnAppendElsewhereKeepsTheAppendedGame) {
    WriteBytes(pgn, Games({"A", "B", "C", "D"}));
    // Without a look at the file first, the rewrite still sees the new game.
    ASSERT_TRUE(db.RewriteDatabase(2, "\r\n" + SampleGame("B2", "Opponent")));
    EXPECT_EQ(ReadBytes(pgn), Games({"A", "B2", "C", "D"}));
    ASSERT_TRUE(db.RewriteDatabase(1, std::nullopt));
    EXPECT_EQ(db.NumberOfGames(), 3);
    EXPECT_EQ(WhiteOf(db, 3), "D");
}

TEST_F(ChangedOnDisk, AnyOtherChangeIsIndexedAnewAndNothingIsWrittenOverIt) {
    const struct {
        const char* what;
        std::string file;
        const char* firstWhite;
    } cases[] = {
        // The same size, the first game edited.
        {"edited", Games({"X", "B", "C"}), "X"},
        // A game put in front: every number now names another game.
        {"prepended", Games({"Z", "A", "B", "C"}), "Z"},
        {"shortened", Games({"A", "B"}), "A"},
    };
    for (const auto& c : cases) {
        WriteBytes(pgn, Games({"A", "B", "C"}));
        SetAge(pgn, 100);
        ASSERT_TRUE(db.OpenDatabase(pgn)) << c.what;
        db.currentGame = 2;
        db.filteredGames = {1, 3};
        db.filterActive = true;
        WriteBytes(pgn, c.file);
        EXPECT_FALSE(db.RewriteDatabase(2, "\r\n" + SampleGame("New", "Opponent"))) << c.what;
        EXPECT_EQ(db.LastError(), DatabaseError::FileChanged) << c.what;
        EXPECT_EQ(ReadBytes(pgn), c.file) << c.what;
        // The index describes the file now; what named games before is gone.
        EXPECT_FALSE(db.ChangedSinceIndexed()) << c.what;
        EXPECT_EQ(WhiteOf(db, 1), c.firstWhite) << c.what;
        EXPECT_EQ(db.currentGame, 0) << c.what;
        EXPECT_FALSE(db.filterActive) << c.what;
        EXPECT_TRUE(db.filteredGames.empty()) << c.what;
    }
}

// Games enough for several blocks of the index build, so that its progress
// is reported before it has read the whole file.
std::string ManyGames() {
    std::string file;
    while (file.size() < (9u << 20)) file += "\r\n" + SampleGame("Many", "Games");
    return file;
}

TEST(Cancelled, IndexBuildOfANewDatabaseLeavesTheOpenOneAsItWas) {
    TempDir dir;
    const std::string small = dir.File("small.pgn"), large = dir.File("large.pgn");
    WriteBytes(small, Games({"A", "B", "C"}));
    WriteBytes(large, ManyGames());
    GameDatabase db;
    ASSERT_TRUE(db.OpenDatabase(small));
    db.currentGame = 3;
    db.filteredGames = {2};
    db.filterActive = true;
    db.searchFilter.white = "B";

    int reports = 0;
    db.SetProgress([&](std::uint64_t done, std::uint64_t total) {
        ++reports;
        if (done < total) db.RequestCancel();
    });
    EXPECT_FALSE(db.OpenDatabase(large));
    EXPECT_GT(reports, 0);
    EXPECT_EQ(db.LastError(), DatabaseError::Cancelled);
    EXPECT_EQ(db.fileName, small);
    EXPECT_EQ(db.NumberOfGames(), 3);
    EXPECT_EQ(WhiteOf(db, 3), "C");
    EXPECT_EQ(db.currentGame, 3);
    EXPECT_TRUE(db.filterActive);
    EXPECT_EQ(db.filteredGames, std::vector<std::int32_t>{2});
    EXPECT_EQ(db.searchFilter.white, "B");
    EXPECT_FALSE(Exists(*IndexPathFor(large)));

    // Without the cancel the same database opens.
    db.ClearCancel();
    db.SetProgress({});
    ASSERT_TRUE(db.OpenDatabase(large));
    EXPECT_GT(db.NumberOfGames(), 1000);
}

TEST(Cancelled, IndexBuildInSeveralThreadsStopsWithNothing) {
    TempDir dir;
    const std::string large = dir.File("large.pgn");
    WriteBytes(large, ManyGames());
    std::atomic<bool> cancel{true};
    BuildOptions options;
    options.threads = 4;
    options.minChunk = 1 << 20;
    options.cancel = &cancel;
    const IndexBuild build = BuildIndex(SystemFileOps(), large, {}, MaxIndexEntry, options);
    EXPECT_EQ(build.status, IndexBuildStatus::Cancelled);
    EXPECT_EQ(build.index.GameCount(), 0u);
    cancel = false;
    EXPECT_EQ(BuildIndex(SystemFileOps(), large, {}, MaxIndexEntry, options).status,
              IndexBuildStatus::Ok);
}

TEST(Cancelled, SearchKeepsTheLastSearchsList) {
    TempDir dir;
    const std::string pgn = dir.File("db.pgn");
    WriteBytes(pgn, Games({"A", "B", "A", "C"}));
    GameDatabase db;
    ASSERT_TRUE(db.OpenDatabase(pgn));
    db.searchFilter.white = "A";
    db.searchFilter.ignoreColors = 0;
    ASSERT_EQ(RunLocalSearch(db), 2u);
    db.searchFilter.white = "C";
    for (const unsigned threads : {1u, 4u}) {
        db.RequestCancel();
        EXPECT_EQ(RunLocalSearch(db, {threads, 1}), 0u) << threads;
        EXPECT_EQ(db.filteredGames, (std::vector<std::int32_t>{1, 3})) << threads;
    }
    db.ClearCancel();
    EXPECT_EQ(RunLocalSearch(db), 1u);
    EXPECT_EQ(db.filteredGames, std::vector<std::int32_t>{4});
}

}  // namespace
}  // namespace velmora::database
