// The position index file: built once, used again while it fits its
// database, built again when the database is newer or the file is damaged,
// and never a write to the database itself.
#include "position_index.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "database/database_test_support.h"
#include "server_test_support.h"

namespace velmora::server {
namespace {

using test_support::ReadBytes;
using test_support::WriteBytes;
using testing::Game;

// Checks when an index file is built, reused or done without, using a two-game database that SetUp
// writes into a fresh folder for each test. Open puts the index beside the database, and the tests
// read the result from the outcome and from whether an index came back. Opening twice is the usual
// pattern: the first call may write the file, and the second shows whether that file is accepted.
class PositionIndexTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteBytes(pgn_,
                   Game("A", "B", "2001.01.01", "1-0", "1. e4 e5 2. Nf3 Nc6 3. Ng1 Nb8 4. Nf3") +
                       Game("C", "D", "2002.02.02", "0-1", "1. d4 d5"));
        // Aged before an index exists, so that the index a test builds is the newer of the two
        // files. Rewriting the database later gives it a fresh time.
        database::testing::SetAge(pgn_, 100);
    }
    IndexOpening Open() { return OpenOrBuildIndex(pgn_, IndexPathOf(pgn_, "")); }

    // Declared first because the two paths below are made from it, and members are initialized in
    // the order of declaration.
    test_support::TempDir dir_{"velmora-index"};
    std::string pgn_ = dir_.File("games.pgn");
    std::string index_ = dir_.File("games.pgs");
};

TEST_F(PositionIndexTest, BuiltOnceThenUsedAgain) {
    // Contents and time are taken before the first opening, so the comparison at the end covers
    // both the build and the reuse.
    const std::string before = ReadBytes(pgn_);
    const auto modified = std::filesystem::last_write_time(pgn_);
    IndexOpening first = Open();
    ASSERT_TRUE(first.index) << first.note;
    EXPECT_EQ(first.outcome, IndexOutcome::Built);
    EXPECT_TRUE(std::filesystem::exists(index_));
    EXPECT_EQ(first.index->GameCount(), 2u);
    // Game 1 has 8 positions, but after 3...Nb8 and 4.Nf3 the positions after
    // 1...e5 and 2.Nf3 come back (the knights went home and out again): only
    // the first arrivals count, 6 positions. Game 2 has 3.
    std::size_t game1 = 0;
    // Games are numbered from 0 here, so this counts the entries of the first game; each match
    // adds 1.
    for (std::size_t e = 0; e < first.index->EntryCount(); ++e)
        game1 += first.index->Entries()[e].game == 0;
    EXPECT_EQ(game1, 6u);
    EXPECT_EQ(first.index->EntryCount(), 9u);
    EXPECT_EQ(first.index->Text(first.index->Facts(1).date), "2002.02.02");

    IndexOpening second = Open();
    ASSERT_TRUE(second.index);
    EXPECT_EQ(second.outcome, IndexOutcome::Reused);
    EXPECT_EQ(second.index->EntryCount(), first.index->EntryCount());
    EXPECT_EQ(ReadBytes(pgn_), before);
    EXPECT_EQ(std::filesystem::last_write_time(pgn_), modified);
}

TEST_F(PositionIndexTest, BuiltAgainWhenTheDatabaseIsNewerOrTheFileIsDamaged) {
    ASSERT_TRUE(Open().index);
    // Each damaged file is made from this copy, not from what the case before left on disk.
    const std::string good = ReadBytes(index_);
    struct Case {
        const char* name;
        std::function<void()> damage;
    };
    const Case cases[] = {
        {"database newer",
         [&] { WriteBytes(pgn_, ReadBytes(pgn_) + Game("E", "F", "2003.03.03", "1-0", "1. c4")); }},
        {"a byte changed",
         [&] {
             std::string bad = good;
             // Flipping a bit always changes the byte, whatever its value, while the length stays
             // the same.
             bad[bad.size() / 2] ^= 0x20;
             WriteBytes(index_, bad);
         }},
        {"cut short", [&] { WriteBytes(index_, good.substr(0, good.size() - 16)); }},
        {"empty", [&] { WriteBytes(index_, ""); }},
        {"another version",
         [&] {
             std::string bad = good;
             bad[8] = 9;
             WriteBytes(index_, bad);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.damage();
        IndexOpening opening = Open();
        ASSERT_TRUE(opening.index) << opening.note;
        EXPECT_EQ(opening.outcome, IndexOutcome::Built) << opening.note;
        EXPECT_FALSE(opening.note.empty());
        // The rebuild must also have replaced the bad file: a second opening finds it fit for use.
        EXPECT_EQ(Open().outcome, IndexOutcome::Reused);
    }
}

TEST_F(PositionIndexTest, KeptInMemoryWhenItCannotBeSaved) {
    const std::string nowhere = dir_.File("missing-folder/games.pgs");
    IndexOpening opening = OpenOrBuildIndex(pgn_, nowhere);
    ASSERT_TRUE(opening.index) << opening.note;
    // Scratch still comes with a usable index, unlike Failed, which has none.
    EXPECT_EQ(opening.outcome, IndexOutcome::Scratch);
    EXPECT_EQ(opening.index->GameCount(), 2u);
    std::size_t files = 0;
    // The listing includes folders, so creating missing-folder would raise the count too.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1u);  // the database alone
}

TEST_F(PositionIndexTest, IndexFolderNamesEachDatabaseApart) {
    // Only the last letter of the extension is replaced, so .PGN gives .PGs; a name without an
    // extension gets .pgs added.
    EXPECT_EQ(IndexPathOf("/x/games.pgn", ""), "/x/games.pgs");
    EXPECT_EQ(IndexPathOf("/x/games.PGN", ""), "/x/games.PGs");
    EXPECT_EQ(IndexPathOf("/x/games", ""), "/x/games.pgs");
    // Both databases are called games.pgn, so in a shared folder the part after "games-" has to
    // tell them apart.
    const std::string a = IndexPathOf("/x/games.pgn", "/idx"),
                      b = IndexPathOf("/y/games.pgn", "/idx");
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.starts_with("/idx/games-"));
    EXPECT_TRUE(a.ends_with(".pgs"));
}

TEST_F(PositionIndexTest, MissingDatabaseIsAFailure) {
    IndexOpening opening = OpenOrBuildIndex(dir_.File("none.pgn"), dir_.File("none.pgs"));
    EXPECT_FALSE(opening.index);
    EXPECT_EQ(opening.outcome, IndexOutcome::Failed);
}

}  // namespace
}  // namespace velmora::server
