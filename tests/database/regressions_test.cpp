// Inputs that once made velmora-pgn lose games or misread them while it
// reported success (data/regressions and its README), run through the
// built tool as a user would run it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "database/game_index.h"
#include "database_test_support.h"
#include "support/command.h"

namespace velmora::database {
namespace {

using test_support::Lines;
using test_support::ShellQuote;
using testing::ReadBytes;
using testing::SetAge;
using testing::TempDir;
using testing::WriteBytes;

// The tool is run from the build folder, so it has to be built before these tests can do anything.
const std::string Tool = std::string(VELMORA_BINARY_DIR) + "/tools/velmora-pgn/velmora-pgn";
// The closing slash lets the tests append a file name directly.
const std::string Regressions = std::string(VELMORA_DATA) + "/regressions/";

// The two streams are kept apart because a refused command must say so on stderr and leave stdout
// empty. The status is -1 until a run fills it in.
struct ToolRun {
    int status = -1;
    std::string out, err;
};

// The tool with `arguments`; `prefix` goes before it (another user's id).
ToolRun Pgn(const TempDir& dir, const std::string& arguments, const std::string& prefix = "") {
    // All runs in a folder share this file. The redirection truncates it each time, so it holds
    // the messages of the latest run only.
    const std::string err = dir.File("stderr.txt");
    // `prefix` and `arguments` go to the shell as they are, since each may be several words;
    // callers quote the paths in them. The shell opens the stderr file itself, before any change
    // of user in the prefix takes effect.
    const auto run = test_support::RunCommand(prefix + ShellQuote(Tool) + " " + arguments + " 2>" +
                                              ShellQuote(err));
    return {run.status, run.out, ReadBytes(err)};
}

// The White players of `list`, in order: who is still in the file.
std::vector<std::string> Whites(const TempDir& dir, const std::string& pgn) {
    std::vector<std::string> whites;
    for (const std::string& row : Lines(Pgn(dir, "list " + ShellQuote(pgn)).out)) {
        const std::size_t a = row.find('\t');
        // The name is the second field, between the first two tabs. In "1\tw1\tb" they are at 1
        // and 4, so 2 characters are taken from position 2: "w1".
        whites.push_back(row.substr(a + 1, row.find('\t', a + 1) - a - 1));
    }
    return whites;
}

// The empty line at the end lets games be joined by plain concatenation, with the next one's tags
// starting after a blank line.
std::string Game(const std::string& white, const std::string& moves = "1. e4 e5 *",
                 const std::string& before = "") {
    return before + "[Event \"E\"]\n[White \"" + white + "\"]\n[Black \"b\"]\n\n" + moves + "\n\n";
}

// An index file listing the games at `offsets` (with no names).
std::string IndexOf(const std::vector<std::uint64_t>& offsets) {
    GameIndex index;
    // The offsets are taken as given, which lets a test plant an index that points to wrong places
    // or leaves games out.
    index.offsets = offsets;
    return *EncodeIndex(index);
}

// Each search starts one byte after the last hit, so the result is ascending and without repeats.
// A tag that does not occur gives an empty list.
std::vector<std::uint64_t> GameOffsets(const std::string& text, const std::string& tag) {
    std::vector<std::uint64_t> offsets;
    for (std::size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + 1))
        offsets.push_back(at);
    return offsets;
}

class PgnRegressions : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::filesystem::exists(Tool)) GTEST_SKIP() << "velmora-pgn is not built";
    }
    TempDir dir_;
};

// The reader (check, show) and the index (list, search) see the same games.
TEST_F(PgnRegressions, ReaderAndIndexAgreeOnTheGames) {
    // The three bytes of the UTF-8 byte-order mark. In the joined file the second one stands in
    // the middle of the text, just before a tag.
    const std::string bom = "\xEF\xBB\xBF";
    // 1 << 20 is 1,048,576 characters in a single tag value, to show that a line is not cut or
    // split at some buffer size.
    const std::string longTag = "[Annotator \"" + std::string(1 << 20, 'x') + "\"]\n";
    // `whites` also sets the number of games expected from check, and "?" stands for a game
    // without a White tag.
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> whites;  // as list shows them
        int errors;                       // as check counts them
    } cases[] = {
        {"unclosed comment", ReadBytes(Regressions + "unclosed-comment.pgn"), {"a", "c", "e"}, 1},
        {"files joined with cat, the second with a byte-order mark",
         bom + Game("w1") + bom + Game("w2"),
         {"w1", "w2"},
         0},
        {"a tag line of a megabyte",
         "[Event \"E\"]\n" + longTag + "[White \"w1\"]\n\n1. d4 *\n\n" + Game("w2"),
         {"w1", "w2"},
         0},
        {"text after the result belongs to the game",
         Game("w1", "1. e4 * 2. d4") + Game("w2"),
         {"w1", "w2"},
         1},
        {"comments before the first tags", "{a note}\n; another\n\n" + Game("w1"), {"w1"}, 0},
        {"a game without tags first", "1. e4 e5 *\n\n" + Game("w2"), {"?", "w2"}, 0},
        {"a repeated tag after an empty line starts a game",
         "[Event \"E\"]\n[White \"w1\"]\n\n" + Game("w2"),
         {"w1", "w2"},
         0},
        {"a tag line inside a comment, right after an empty line",
         Game("w1", "1. e4 { a comment\n\n[Event \"x\"]\n\ne5 *") + Game("w2"),
         {"w1", "?", "w2"},
         2},
        {"a tag-like line inside a comment",
         Game("w1", "1. e4 {\n[%clk 0:10] see\n[Event \"x\"]\n} e5 *") + Game("w2"),
         {"w1", "w2"},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string pgn = dir_.File("db.pgn");
        // The cases share one file name, so an index left from the previous text must not be there
        // when this one is read.
        std::filesystem::remove(dir_.File("db.pgi"));
        WriteBytes(pgn, c.text);
        const ToolRun check = Pgn(dir_, "check " + ShellQuote(pgn));
        // Taking the last line of an empty output would be undefined, so the test stops here
        // first.
        ASSERT_FALSE(check.out.empty());
        // The totals are the last line, such as "2 games, 0 errors"; anything check prints before
        // them is shown on failure.
        EXPECT_EQ(Lines(check.out).back(), std::to_string(c.whites.size()) + " games, " +
                                               std::to_string(c.errors) + " errors")
            << check.out;
        EXPECT_EQ(Whites(dir_, pgn), c.whites);
        for (std::size_t n = 1; n <= c.whites.size(); ++n) {
            const ToolRun shown = Pgn(dir_, "show " + ShellQuote(pgn) + " " + std::to_string(n));
            const std::string white = c.whites[n - 1];
            // Asking for each game by number ties the reader's order to that of the list: in the
            // case with "?" in front, game 1 must show "?" and game 2 "w2".
            EXPECT_NE(shown.out.find("[White \"" + white + "\"]"), std::string::npos)
                << "game " << n;
        }
        if (c.whites.back() != "?") {
            // The last game has a name of its own in each case, so the search must print its
            // number alone, for example "3" for w1, ?, w2. A game lost or split earlier in the
            // file would shift that number.
            const ToolRun found =
                Pgn(dir_, "search " + ShellQuote(pgn) + " --white " + ShellQuote(c.whites.back()));
            EXPECT_EQ(found.out, std::to_string(c.whites.size()) + "\n");
        }
    }
}

// Deleting game 1 takes only game 1, whatever index lies beside the file;
// when the index cannot be trusted the tool refuses and changes nothing.
TEST_F(PgnRegressions, DeleteTakesExactlyTheGameOrNothing) {
    const std::string four = Game("a") + Game("b") + Game("c") + Game("d");
    // Each of these games is 49 bytes long, so the offsets are 0, 49, 98 and 147. The planted
    // indexes below are built by dropping or shifting them: at[1] + 7 is 56, inside the Event line
    // of game b.
    const std::vector<std::uint64_t> at = GameOffsets(four, "[Event");
    const struct {
        const char* name;
        std::string pgn, pgi;  // pgi empty: none
        int game;
        std::vector<std::string> left;  // empty: the delete is refused
    } cases[] = {
        {"unclosed comment", ReadBytes(Regressions + "unclosed-comment.pgn"), "", 1, {"c", "e"}},
        {"index newer than the file that leaves out its last game",
         ReadBytes(Regressions + "stale-index.pgn"),
         ReadBytes(Regressions + "stale-index.pgi"),
         1,
         {"c"}},
        {"index from a backup, before two games were appended",
         four,
         IndexOf({at[0], at[1]}),
         2,
         {"a", "c", "d"}},
        {"index of another file", four, IndexOf({at[0], at[1] + 7, at[3]}), 2, {"a", "c", "d"}},
        {"index of another file with a game on a later line of a header",
         four,
         IndexOf({at[0], at[1], four.find("[White \"c\"]"), at[3]}),
         2,
         {"a", "c", "d"}},
        {"index that leaves out a game in the middle", four, IndexOf({at[0], at[1], at[3]}), 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string pgn = dir_.File("db.pgn");
        WriteBytes(pgn, c.pgn);
        // Removes what the previous case left, so that a case with an empty `pgi` really starts
        // without an index.
        std::filesystem::remove(dir_.File("db.pgi"));
        if (!c.pgi.empty()) {
            WriteBytes(dir_.File("db.pgi"), c.pgi);
            // Set after both files are written, as writing renews a file's time. The larger age
            // makes the PGN file the older one, so the times alone give no hint that the index
            // does not fit.
            SetAge(pgn, 100);
            SetAge(dir_.File("db.pgi"), 10);
        }
        const ToolRun deleted =
            Pgn(dir_, "delete " + ShellQuote(pgn) + " " + std::to_string(c.game));
        if (c.left.empty()) {
            EXPECT_EQ(deleted.status, 1);
            EXPECT_TRUE(deleted.out.empty()) << deleted.out;
            EXPECT_NE(deleted.err.find("nothing was changed"), std::string::npos) << deleted.err;
            // The bytes are compared rather than the list of games, so a refusal that still
            // touched blank lines or line ends would fail.
            EXPECT_EQ(ReadBytes(pgn), c.pgn);
        } else {
            EXPECT_EQ(deleted.status, 0) << deleted.err;
            EXPECT_EQ(Whites(dir_, pgn), c.left);
        }
    }
}

TEST_F(PgnRegressions, ADatabaseGivenAsALinkIsRewrittenWhereItPoints) {
    const std::string real = dir_.File("real.pgn");
    const std::string link = dir_.File("link.pgn");
    WriteBytes(real, Game("a") + Game("b"));
    std::filesystem::create_symlink(real, link);
    const ToolRun deleted = Pgn(dir_, "delete " + ShellQuote(link) + " 1");
    EXPECT_EQ(deleted.status, 0) << deleted.err;
    // Renaming a new file onto the link would replace the link itself and leave the real file as
    // it was. The link must survive and the change must arrive in the file behind it.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadBytes(real), Game("b"));
    EXPECT_EQ(Whites(dir_, link), std::vector<std::string>{"b"});
    // Nothing under the real file's name with this suffix may be left beside it after the rewrite.
    EXPECT_FALSE(std::filesystem::exists(real + "$$$"));
}

TEST_F(PgnRegressions, AppendToAReadOnlyFileSaysSoOnceAndClaimsNothing) {
    const std::string pgn = dir_.File("ro.pgn");
    const std::string game = dir_.File("game.pgn");
    WriteBytes(pgn, Game("a"));
    WriteBytes(game, Game("b"));
    ::chmod(pgn.c_str(), 0444);
    // The superuser writes any file: run the tool as nobody, in a folder it
    // may write its index to.
    std::string prefix;
    // Permission bits do not hold back user id 0, so the append would succeed and there would be
    // no refusal to test.
    if (::geteuid() == 0) {
        if (!std::filesystem::exists("/usr/bin/setpriv")) GTEST_SKIP() << "no setpriv";
        ::chmod(dir_.path().c_str(), 0777);
        // setpriv wants the supplementary groups settled when the group id changes, and clearing
        // them drops those of the superuser. The trailing space separates the prefix from the
        // tool's path.
        prefix = "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    const ToolRun appended =
        Pgn(dir_, "append " + ShellQuote(pgn) + " " + ShellQuote(game), prefix);
    EXPECT_EQ(appended.status, 1);
    EXPECT_TRUE(appended.out.empty()) << appended.out;
    // Exactly one line: the failure must not be reported again by another layer of the tool.
    EXPECT_EQ(Lines(appended.err).size(), 1u) << appended.err;
    EXPECT_NE(appended.err.find("could not be written"), std::string::npos) << appended.err;
    EXPECT_EQ(ReadBytes(pgn), Game("a"));
}

TEST_F(PgnRegressions, ANullMoveOfBlackIsWrittenWithoutAMoveNumber) {
    const std::string pgn = dir_.File("null.pgn");
    const std::string out = dir_.File("out.pgn");
    // The first game has a null move by Black after 1. e4 and one by White at move 3. The second
    // starts from a position with Black to move at move 41, so its null move comes first.
    WriteBytes(pgn, Game("a", "1. e4 -- 2. Nf3 Nc6 3. -- Nf6 *") +
                        "[Event \"F\"]\n[SetUp \"1\"]\n[FEN \"8/8/4k3/8/8/4K3/8/R7 b - - 0 41\"]\n"
                        "\n41... -- 42. Ra6+ *\n");
    // White's null move carries its number, "3.--", but Black's directly after White's move does
    // not: "1.e4 --".
    EXPECT_NE(Pgn(dir_, "show " + ShellQuote(pgn) + " 1").out.find("1.e4 -- 2.Nf3 Nc6 3.-- Nf6 *"),
              std::string::npos);
    // A game that opens with Black's move does need the number, written with three dots, even when
    // that move is a null move.
    EXPECT_NE(Pgn(dir_, "show " + ShellQuote(pgn) + " 2").out.find("41...-- 42.Ra6+ *"),
              std::string::npos);
    ASSERT_EQ(Pgn(dir_, "convert " + ShellQuote(pgn) + " " + ShellQuote(out)).status, 0);
    EXPECT_NE(ReadBytes(out).find("1.e4 -- 2.Nf3"), std::string::npos);
    // And it reads back as the same game.
    EXPECT_EQ(Lines(Pgn(dir_, "check " + ShellQuote(out)).out).back(), "2 games, 0 errors");
}

}  // namespace
}  // namespace velmora::database
