// velmora-pgn's database commands on copies of real files: what they print,
// and that a delete or replace leaves every other game byte-identical.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "database/game_database.h"
#include "database_test_support.h"
#include "support/command.h"

namespace velmora::database {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// The build defines both folders. SetUp checks the two paths before each test, so a build tree
// without the tool or the data skips these tests instead of failing them.
const std::string Tool = std::string(VELMORA_BINARY_DIR) + "/tools/velmora-pgn/velmora-pgn";
const std::string PgnFolder = std::string(VELMORA_DATA) + "/pgn";

using ToolRun = velmora::test_support::CommandRun;
using velmora::test_support::Lines;

// Only the tool's path is quoted. The arguments reach the shell as they are, so a file path in
// them must not contain spaces. Error output is dropped and `out` holds the normal output alone.
ToolRun Velmora(const std::string& arguments) {
    return velmora::test_support::RunCommand("'" + Tool + "' " + arguments + " 2>/dev/null");
}

// Every game's bytes without trailing empty lines, read through the index.
std::vector<std::string> Games(const std::string& path) {
    // The games are read through the library, not through the tool, so a wrong listing by the tool
    // cannot hide a damaged file.
    GameDatabase db;
    EXPECT_TRUE(db.OpenDatabase(path));
    std::vector<std::string> games;
    // Game numbers start at 1: game n ends up at games[n - 1].
    for (std::int32_t n = 1; n <= db.NumberOfGames(); ++n) {
        std::string g = *db.GameText(n);
        while (!g.empty() && (g.back() == '\n' || g.back() == '\r')) g.pop_back();
        games.push_back(g);
    }
    return games;
}

class Cli : public ::testing::Test {
  protected:
    // A skip in SetUp also keeps the test body from running.
    void SetUp() override {
        if (!std::filesystem::exists(Tool)) GTEST_SKIP() << "velmora-pgn is not built";
        if (!std::filesystem::exists(PgnFolder)) GTEST_SKIP() << "no test data";
    }
    // Writing to a name already in use replaces that file, so each pass of a loop can start from a
    // fresh copy. Other files in the folder, such as an index, stay.
    std::string Copy(const std::string& name, const std::string& as) {
        const std::string path = dir_.File(as);
        WriteBytes(path, ReadBytes(PgnFolder + "/" + name));
        return path;
    }
    TempDir dir_;
};

TEST_F(Cli, IndexListShowAndSearch) {
    const std::string db = Copy("London1851-lf.pgn", "lf.pgn");
    EXPECT_EQ(Velmora("index " + db).out, "251\n");
    EXPECT_TRUE(std::filesystem::exists(dir_.File("lf.pgi")));

    // Row i describes game i + 1; the search checks below look rows up this way.
    const std::vector<std::string> list = Lines(Velmora("list " + db).out);
    ASSERT_EQ(list.size(), 251u);
    EXPECT_EQ(list[0], "1\tAnderssen, Adolf\tSlous, FL.\t1-0\t1851.??.??\tLondon2");

    // show prints the game as the program writes it: CR LF, tags first.
    const ToolRun shown = Velmora("show " + db + " 251");
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.out.substr(0, 23), "\r\n[Event \"London m5\"]\r\n");
    EXPECT_NE(shown.out.find("[White \"Loewenthal, Johann Jacob\"]"), std::string::npos);
    // 252 is one past the last game, and "x" is no number.
    EXPECT_NE(Velmora("show " + db + " 252").status, 0);
    EXPECT_NE(Velmora("show " + db + " x").status, 0);

    const std::vector<std::string> found =
        Lines(Velmora("search " + db + " --white staunton --result 1-0,1/2").out);
    ASSERT_FALSE(found.empty());
    for (const std::string& n : found) {
        // Search prints game numbers, so "5" leads to list[4].
        const std::string& row = list[static_cast<std::size_t>(std::stoi(n) - 1)];
        EXPECT_EQ(row.find(n + "\tStaunton"), 0u) << row;
        EXPECT_EQ(row.find("0-1"), std::string::npos) << row;
    }
    const std::vector<std::string> either =
        Lines(Velmora("search " + db + " --white staunton --ignore-colors").out);
    // This search also drops the result filter, so it can grow by Staunton's losses as well as by
    // his games as Black.
    EXPECT_GT(either.size(), found.size());
    EXPECT_EQ(
        Lines(Velmora("list " + db + " --search --white staunton --ignore-colors").out).size(),
        either.size());
    EXPECT_EQ(Velmora("search " + db + " --elo-applies sideways").status, 2);
}

TEST_F(Cli, DeleteAppendAndReplaceKeepUntouchedGames) {
    for (const char* name : {"London1851-lf.pgn", "London1851.pgn"}) {
        const std::string db = Copy(name, "db.pgn");
        const std::string single = Copy("molinari-bordais-1979.pgn", "one.pgn");
        const std::vector<std::string> before = Games(db);
        ASSERT_EQ(before.size(), 251u);

        ASSERT_EQ(Velmora("delete " + db + " 100").status, 0) << name;
        std::vector<std::string> expected = before;
        // The tool's game 100 is element 99.
        expected.erase(expected.begin() + 99);
        EXPECT_EQ(Games(db), expected) << name;

        ASSERT_EQ(Velmora("replace " + db + " 1 " + single).status, 0) << name;
        std::vector<std::string> after = Games(db);
        ASSERT_EQ(after.size(), 250u);
        EXPECT_NE(after[0], expected[0]);
        EXPECT_NE(after[0].find("Molinari"), std::string::npos);
        // The size check above also keeps this comparison from running past the end of `expected`,
        // which holds 250 games.
        EXPECT_TRUE(std::equal(after.begin() + 1, after.end(), expected.begin() + 1)) << name;

        ASSERT_EQ(Velmora("append " + db + " " + single).status, 0) << name;
        after = Games(db);
        ASSERT_EQ(after.size(), 251u);
        // Skips the replaced first game and the appended last one, which leaves 249 untouched
        // games to compare.
        EXPECT_TRUE(std::equal(after.begin() + 1, after.end() - 1, expected.begin() + 1));
        // The file keeps one kind of line end.
        const std::string bytes = ReadBytes(db);
        if (bytes.find("\r\n") != std::string::npos) {
            std::size_t bare = 0;
            for (std::size_t i = 0; i < bytes.size(); ++i)
                if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) ++bare;
            EXPECT_EQ(bare, 0u) << name;
        } else {
            EXPECT_EQ(bytes.find('\r'), std::string::npos) << name;
        }

        // Refused requests change nothing.
        const std::string now = ReadBytes(db);
        // The file holds games 1 to 251 again, so 0 and 252 lie just outside the range.
        EXPECT_NE(Velmora("delete " + db + " 0").status, 0);
        EXPECT_NE(Velmora("delete " + db + " 252").status, 0);
        // Game 2 exists, so it is the replacement file that has to cause this refusal.
        EXPECT_NE(Velmora("replace " + db + " 2 " + Copy("Philidor.pgn", "six.pgn")).status, 0);
        EXPECT_EQ(ReadBytes(db), now);
    }
}

}  // namespace
}  // namespace velmora::database
