// Replacing and deleting games: every other game keeps its bytes and its
// separating line, whatever the line ends, and a rewrite that fails at any
// step leaves the database exactly as it was.
#include <gtest/gtest.h>

#include "database/game_database.h"
#include "database/game_index.h"
#include "database_test_support.h"

namespace velmora::database {
namespace {

using testing::ReadBytes;
using testing::SampleGame;
using testing::TempDir;
using testing::WriteBytes;

// A database file made of known pieces, so the expected result of a rewrite
// is put together from the pieces rather than computed from offsets.
struct Layout {
    const char* name;
    std::string eol;
    std::string preamble;            // before the first game
    // Runs parallel to games: File() and Without() read seps[i] for every games[i], so both lists
    // need the same length. The text is in the layout's own line ends, thus "\r\n" and not "\n"
    // for an empty line in a CR LF file.
    std::vector<std::string> seps;   // the line before each game ("" or an empty line)
    std::vector<std::string> games;  // tags to last movetext line
    std::string trailer;             // after the last game

    // Each separator is written in front of its game, so a file that has an empty line after its
    // games is expressed by the separator of the next game, and after the last game by the
    // trailer.
    std::string File() const {
        std::string f = preamble;
        for (std::size_t i = 0; i < games.size(); ++i) f += seps[i] + games[i];
        return f + trailer;
    }
    // The file with game k (from 1) deleted, or replaced by `replacement`.
    // A deleted game without an empty line in front takes the one after it.
    std::string Without(std::size_t k, const std::string& replacement = "") const {
        // k counts from 1 and i from 0, so i + 1 == k is the game itself and i == k the one after
        // it. With separators "", "\n", "\n", Without(1) drops the first game and the "\n" of the
        // second, so the result begins directly with game 2. Without(2) drops the "\n" that
        // belongs to game 2 and leaves the one before game 3.
        std::string f = preamble;
        // An empty replacement means deletion. A real replacement leaves the separator of the
        // following game alone, even if the replaced game had none in front.
        const bool takesNextSep = replacement.empty() && seps[k - 1].empty();
        for (std::size_t i = 0; i < games.size(); ++i) {
            // The separator of game k goes together with the game. A replacement therefore has to
            // bring its own empty line, as ReplacementText does with its leading "\n".
            if (i + 1 == k)
                f += replacement;
            else
                f += (takesNextSep && i == k ? "" : seps[i]) + games[i];
        }
        // The last game reaches to the end of the file, so what follows it is dropped when that
        // game is deleted or replaced.
        return k == games.size() ? f : f + trailer;
    }
};

// The line comes to 5116 characters: 400 moves of ten characters plus their number (4000 + 1092)
// and 24 for the ending. The "[" stands inside a comment in the middle of a line, so it must not
// be taken for the start of a tag and with it of a new game.
std::string LongMovetext() {
    // One line of several thousand characters, with a comment holding "[".
    std::string line;
    for (int i = 1; i <= 400; ++i) line += std::to_string(i) + ". Nf3 Nf6 ";
    return line + "{[%clk 0:00:10]} 1/2-1/2";
}

std::vector<Layout> Layouts() {
    // Tests pick layouts by position: [0] has CR LF and an empty line before every game, [1] has
    // LF and a trailer, [3] has CR LF and a preamble. Add new layouts at the end, or those tests
    // silently run on another file.
    std::vector<Layout> all;
    auto three = [](const std::string& eol, const std::string& movetext) {
        return std::vector<std::string>{SampleGame("Anand", "Kramnik", movetext, eol),
                                        SampleGame("Topalov", "Carlsen", movetext, eol),
                                        SampleGame("Gelfand", "Aronian", movetext, eol)};
    };
    // As this program writes: an empty line before every game.
    all.push_back({"program CR LF",
                   "\r\n",
                   "",
                   {"\r\n", "\r\n", "\r\n"},
                   three("\r\n", "1. e4 e5 2. Nf3 Nc6 1-0"),
                   ""});
    // As most other programs write: an empty line after every game.
    all.push_back({"LF only", "\n", "", {"", "\n", "\n"}, three("\n", "1. d4 d5 1-0"), "\n"});
    all.push_back(
        {"LF, long movetext line", "\n", "", {"", "\n", "\n"}, three("\n", LongMovetext()), ""});
    // The preamble is the UTF-8 byte order mark. It is not part of game 1, so it has to stay in
    // front when that game is deleted or replaced.
    all.push_back({"CR LF, long movetext line",
                   "\r\n",
                   "\xEF\xBB\xBF",
                   {"", "\r\n", "\r\n"},
                   three("\r\n", LongMovetext()),
                   "\r\n"});
    // With no empty lines at all, only the next tag section marks where a game stops. Deleting a
    // game must then take nothing from its neighbours.
    all.push_back(
        {"no separating lines", "\r\n", "", {"", "", ""}, three("\r\n", "1. c4 c5 0-1"), ""});
    // A lone "\r" is a complete line end here, so an empty line is one byte long. Code that looks
    // for "\n" would see this file as a single line.
    all.push_back({"CR only", "\r", "", {"\r", "\r", "\r"}, three("\r", "1. b3 e5 1-0"), ""});
    return all;
}

// Written with bare "\n" so that one text serves for all layouts; InLineEnds gives the form
// expected in the file. The leading "\n" is the empty line that takes the place of the old
// separator.
const std::string ReplacementText =
    "\n[Event \"New\"]\n[White \"Replaced\"]\n[Black \"Game\"]\n[Result \"*\"]\n\n1. f4 *\n";

// Expects text with bare "\n". Text that already holds "\r\n" would come out as "\r\r\n" for a CR
// LF file. Example: "a\nb" with "\r\n" gives "a\r\nb".
std::string InLineEnds(const std::string& text, const std::string& eol) {
    std::string out;
    for (char c : text) out += c == '\n' ? eol : std::string(1, c);
    return out;
}

TEST(Rewrite, DeletingAnyGameKeepsTheOthersByteForByte) {
    for (const Layout& layout : Layouts()) {
        for (std::size_t k = 1; k <= 3; ++k) {
            // A new directory for each pass keeps the game file and the saved index of the
            // previous pass out of this one.
            TempDir dir;
            const std::string pgn = dir.File("db.pgn");
            WriteBytes(pgn, layout.File());
            GameDatabase db;
            ASSERT_TRUE(db.OpenDatabase(pgn)) << layout.name;
            ASSERT_EQ(db.NumberOfGames(), 3) << layout.name;
            // The game about to be deleted is made the current one, so that the check below can
            // see it being reset to 0, which stands for no game.
            db.currentGame = static_cast<std::int32_t>(k);
            ASSERT_TRUE(db.RewriteDatabase(static_cast<std::int32_t>(k), std::nullopt))
                << layout.name << " " << k << " " << DatabaseErrorText(db.LastError());
            // Comparing whole files catches a lost separator, a changed line end and a shifted
            // byte alike, in front of the deleted game as well as behind it.
            EXPECT_EQ(ReadBytes(pgn), layout.Without(k)) << layout.name << ", game " << k;
            EXPECT_EQ(db.NumberOfGames(), 2);
            EXPECT_EQ(db.currentGame, 0);
            // The new contents are built under the temporary name with "$$$" added; after a
            // successful rewrite nothing may be left there.
            EXPECT_FALSE(testing::Exists(pgn + "$$$"));
        }
    }
}

TEST(Rewrite, ReplacedGameTakesTheFileLineEnds) {
    for (const Layout& layout : Layouts()) {
        for (std::size_t k = 1; k <= 3; ++k) {
            TempDir dir;
            const std::string pgn = dir.File("db.pgn");
            WriteBytes(pgn, layout.File());
            GameDatabase db;
            ASSERT_TRUE(db.OpenDatabase(pgn));
            db.currentGame = static_cast<std::int32_t>(k);
            // The text goes in with bare "\n" whatever the file uses. The conversion is the work
            // of RewriteDatabase, and the next check compares it with the layout's line ends.
            ASSERT_TRUE(db.RewriteDatabase(static_cast<std::int32_t>(k), ReplacementText));
            EXPECT_EQ(ReadBytes(pgn), layout.Without(k, InLineEnds(ReplacementText, layout.eol)))
                << layout.name << ", game " << k;
            ASSERT_EQ(db.NumberOfGames(), 3);
            // Unlike deletion, replacement keeps the number of games and the number of the current
            // one.
            EXPECT_EQ(db.currentGame, static_cast<std::int32_t>(k));
            const auto text = db.GameText(static_cast<std::int32_t>(k));
            ASSERT_TRUE(text.has_value());
            // The replacement starts with an empty line, but the text of the game starts at its
            // first tag. The 13 characters compared are exactly that tag, so a separator counted
            // as part of the game would show up here.
            EXPECT_EQ(text->substr(0, 13), "[Event \"New\"]");
        }
    }
}

TEST(Rewrite, AppendUsesTheFileLineEnds) {
    for (const Layout& layout : Layouts()) {
        TempDir dir;
        const std::string pgn = dir.File("db.pgn");
        WriteBytes(pgn, layout.File());
        GameDatabase db;
        ASSERT_TRUE(db.OpenDatabase(pgn));
        ASSERT_TRUE(db.AppendText(ReplacementText));
        // Appending keeps the trailer, in contrast to replacing the last game. In the layout with
        // a "\n" trailer the new game is therefore preceded by two empty lines, the old one and
        // its own.
        EXPECT_EQ(ReadBytes(pgn), layout.File() + InLineEnds(ReplacementText, layout.eol))
            << layout.name;
        EXPECT_EQ(db.NumberOfGames(), 4);
    }
    // A file whose last line has no line end gets one before the new game.
    TempDir dir;
    const std::string pgn = dir.File("open.pgn");
    WriteBytes(pgn, "[Event \"a\"]\n\n1. e4 *");
    GameDatabase db;
    ASSERT_TRUE(db.OpenDatabase(pgn));
    ASSERT_TRUE(db.AppendText(ReplacementText));
    // Two line ends follow the old movetext: the added one closes the open line, and the leading
    // "\n" of ReplacementText makes the empty line. Without the first, the new tags would follow
    // the old game with no empty line between them.
    EXPECT_EQ(ReadBytes(pgn), "[Event \"a\"]\n\n1. e4 *\n" + ReplacementText);
    EXPECT_EQ(db.NumberOfGames(), 2);
}

TEST(Rewrite, FailureAtAnyStepLeavesTheDatabaseUntouched) {
    const Layout layout = Layouts()[1];
    const std::string original = layout.File();
    const std::string replaced = layout.Without(2, InLineEnds(ReplacementText, layout.eol));
    const std::string deleted = layout.Without(2);
    for (const bool replace : {true, false}) {
        // The failing step moves on by one with each pass, through opening and then through
        // rewriting, until a pass ends without having reached it. That last pass is the ordinary
        // success case.
        int failAt = 0;
        for (;; ++failAt) {
            // Ends the test if failed() keeps returning true, since the loop has no other upper
            // limit.
            ASSERT_LT(failAt, 100);
            TempDir dir;
            const std::string pgn = dir.File("db.pgn");
            WriteBytes(pgn, original);
            testing::FailingFileOps ops(failAt);
            GameDatabase db(ops);
            // Opening has to succeed even if the failing step falls into it, as this check comes
            // before failed() is asked.
            ASSERT_TRUE(db.OpenDatabase(pgn));
            if (ops.failed()) continue;  // this step was part of opening
            const bool ok =
                db.RewriteDatabase(2, replace ? std::optional(ReplacementText) : std::nullopt);
            const std::string now = ReadBytes(pgn);
            // The chosen step was not reached, so all steps before it have had their turn as the
            // failing one.
            if (!ops.failed()) {
                EXPECT_TRUE(ok);
                EXPECT_EQ(now, replace ? replaced : deleted);
                break;
            }
            // The new file is either not in place at all, or completely.
            if (ok) {
                // Success can be reported although a step failed. In that case the file must hold
                // the full new contents.
                EXPECT_EQ(now, replace ? replaced : deleted) << "step " << failAt;
            } else {
                EXPECT_EQ(now, original) << "step " << failAt;
                EXPECT_NE(db.LastError(), DatabaseError::None);
            }
            EXPECT_FALSE(testing::Exists(pgn + "$$$")) << "step " << failAt;
            // Whatever happened, a fresh open sees an index that fits the file.
            GameDatabase again;
            // Opened with the ordinary file operations, so no failure can disturb the check of
            // what was left on disk.
            ASSERT_TRUE(again.OpenDatabase(pgn));
            EXPECT_EQ(again.NumberOfGames(), ok && !replace ? 2 : 3) << "step " << failAt;
        }
        // failAt is now the first number that no step reached, so it counts the steps of opening
        // and rewriting together. A small count would mean that the file operations no longer pass
        // through ops and the loop proves little.
        EXPECT_GT(failAt, 5) << "too few steps were tried";
    }
}

TEST(Rewrite, FailedAppendIsCutOffAgain) {
    const std::string original = Layouts()[0].File();
    for (int failAt = 0;; ++failAt) {
        ASSERT_LT(failAt, 100);
        TempDir dir;
        const std::string pgn = dir.File("db.pgn");
        WriteBytes(pgn, original);
        testing::FailingFileOps ops(failAt);
        GameDatabase db(ops);
        ASSERT_TRUE(db.OpenDatabase(pgn));
        // The failure was used up while opening, so an append now would run undisturbed and show
        // nothing about a failed one.
        if (ops.failed()) continue;
        const bool ok = db.AppendText(ReplacementText);
        if (!ops.failed()) {
            EXPECT_TRUE(ok);
            break;
        }
        const std::string now = ReadBytes(pgn);
        // Two outcomes are allowed after a failure: the old bytes with a false result, or the
        // complete new game with IndexNotSaved. Half a game at the end of the file fits neither
        // branch and fails the test.
        if (now != original) {
            // Only the index could not be saved: the game is complete.
            EXPECT_EQ(db.LastError(), DatabaseError::IndexNotSaved) << "step " << failAt;
            EXPECT_EQ(now, original + InLineEnds(ReplacementText, "\r\n"));
        } else {
            EXPECT_FALSE(ok) << "step " << failAt;
        }
    }
}

TEST(Rewrite, AppendedTextThatWouldJoinTheLastGameIsNotKept) {
    TempDir dir;
    const std::string pgn = dir.File("db.pgn");
    // The last game is a header without movetext: tags after it that it
    // does not have yet would join that header.
    const std::string file = SampleGame("A", "B") + "\r\n[Event \"Only tags\"]\r\n";
    WriteBytes(pgn, file);
    GameDatabase db;
    ASSERT_TRUE(db.OpenDatabase(pgn));
    ASSERT_EQ(db.NumberOfGames(), 2);
    // The last header has an Event but no Site, so this Site tag would be read as part of it. The
    // text would then add no game of its own, and the append is refused.
    EXPECT_FALSE(db.AppendText("[Site \"S\"]\n\n1. e4 *\n"));
    EXPECT_EQ(db.LastError(), DatabaseError::NotOwnGames);
    EXPECT_EQ(ReadBytes(pgn), file);
    EXPECT_EQ(db.NumberOfGames(), 2);
    // A game of its own is added, after an empty line.
    EXPECT_TRUE(db.AppendText("[Event \"New\"]\n\n1. e4 *\n"));
    // A second Event tag cannot belong to the header that already has one, so it starts a new
    // game.
    EXPECT_EQ(db.NumberOfGames(), 3);
    // The appended text has no empty line in front and bare "\n" inside. The separator and the CR
    // LF ends both come from AppendText.
    EXPECT_EQ(ReadBytes(pgn), file + "\r\n[Event \"New\"]\r\n\r\n1. e4 *\r\n");
}

TEST(Rewrite, FileChangedSinceIndexedIsNotRewritten) {
    TempDir dir;
    const std::string pgn = dir.File("db.pgn");
    const std::string original = Layouts()[0].File();
    WriteBytes(pgn, original);
    GameDatabase db;
    ASSERT_TRUE(db.OpenDatabase(pgn));
    // Another program puts a game in front: offsets known to db are now wrong.
    const std::string changed = SampleGame("X", "Y") + original;
    WriteBytes(pgn, changed);
    // By the old offsets this would cut out bytes at the wrong place: what was game 2 is game 3 in
    // the changed file.
    EXPECT_FALSE(db.RewriteDatabase(2, std::nullopt));
    EXPECT_EQ(db.LastError(), DatabaseError::FileChanged);
    EXPECT_EQ(ReadBytes(pgn), changed);
    EXPECT_EQ(db.NumberOfGames(), 4);  // the index was renewed for the next try
}

TEST(Rewrite, GameNumbersOutsideTheDatabaseAreRefused) {
    TempDir dir;
    const std::string pgn = dir.File("db.pgn");
    const std::string original = Layouts()[0].File();
    WriteBytes(pgn, original);
    GameDatabase db;
    ASSERT_TRUE(db.OpenDatabase(pgn));
    // The database has three games, so these are the values just outside 1 to 3 on both sides, and
    // a negative one.
    for (const std::int32_t n : {0, -1, 4}) {
        EXPECT_FALSE(db.RewriteDatabase(n, std::nullopt)) << n;
        EXPECT_EQ(db.LastError(), DatabaseError::NoSuchGame);
        EXPECT_EQ(db.SeekGame(n, false), -1) << n;
    }
    EXPECT_EQ(ReadBytes(pgn), original);
}

TEST(Rewrite, SeekGameWithAdjustTakesTheEmptyLineBefore) {
    for (const Layout& layout : Layouts()) {
        TempDir dir;
        const std::string pgn = dir.File("db.pgn");
        const std::string file = layout.File();
        WriteBytes(pgn, file);
        GameDatabase db;
        ASSERT_TRUE(db.OpenDatabase(pgn));
        // Follows the expected offset through the file piece by piece. In the first layout game 1
        // gives 0 with adjust and 2 without, for its "\r\n". With the three-byte preamble and no
        // separator it gives 3 both ways.
        std::size_t at = layout.preamble.size();
        for (std::int32_t k = 1; k <= 3; ++k) {
            const std::string& sep = layout.seps[static_cast<std::size_t>(k - 1)];
            EXPECT_EQ(db.SeekGame(k, true), static_cast<std::int64_t>(at)) << layout.name;
            EXPECT_EQ(db.SeekGame(k, false), static_cast<std::int64_t>(at + sep.size()));
            at += sep.size() + layout.games[static_cast<std::size_t>(k - 1)].size();
        }
    }
}

TEST(Rewrite, CopyGamesCopiesRangesWithTheirSeparators) {
    const Layout layout = Layouts()[0];
    TempDir dir;
    const std::string pgn = dir.File("db.pgn");
    WriteBytes(pgn, layout.File());
    GameDatabase db;
    ASSERT_TRUE(db.OpenDatabase(pgn));
    const struct {
        std::int32_t first, last;
        std::string expected;
    } cases[] = {
        {1, 2, layout.seps[0] + layout.games[0] + layout.seps[1] + layout.games[1]},
        {2, 3, layout.seps[1] + layout.games[1] + layout.seps[2] + layout.games[2]},
        {2, 2, layout.seps[1] + layout.games[1]},
        {1, 3, layout.File()},
    };
    for (const auto& c : cases) {
        // The same name is used for all cases, so Create has to start with an empty file.
        // Otherwise the copy of 2..2 would still show the end of the longer 2..3 before it.
        const std::string target = dir.File("copy.pgn");
        {
            BufferedWriter out(SystemFileOps(), SystemFileOps().Create(target));
            ASSERT_TRUE(db.CopyGames(c.first, c.last, out));
            // Buffered bytes reach the file with Finish, so it has to come before the comparison.
            ASSERT_TRUE(out.Finish());
        }
        EXPECT_EQ(ReadBytes(target), c.expected) << c.first << ".." << c.last;
    }
    BufferedWriter out(SystemFileOps(), SystemFileOps().Create(dir.File("x.pgn")));
    // One range runs past the third game, the other is reversed. Both have to be refused, not
    // shortened or swapped.
    EXPECT_FALSE(db.CopyGames(2, 4, out));
    EXPECT_FALSE(db.CopyGames(3, 2, out));
}

}  // namespace
}  // namespace velmora::database

namespace velmora::database {
namespace {

TEST(Rewrite, LinkUnderTheTemporaryNameIsNotWrittenThrough) {
    TempDir dir;
    const std::string pgn = dir.File("db.pgn");
    const std::string victim = dir.File("victim.txt");
    WriteBytes(pgn, Layouts()[0].File());
    WriteBytes(victim, "keep me");
    // The links exist before the database is opened, so both the game file and the index meet them
    // on their first write. This overload throws if a link cannot be made, so the test cannot pass
    // without one.
    std::filesystem::create_symlink(victim, pgn + "$$$");
    std::filesystem::create_symlink(victim, dir.File("db.pgi$$$"));
    GameDatabase db;
    ASSERT_TRUE(db.OpenDatabase(pgn));
    ASSERT_TRUE(db.RewriteDatabase(1, std::nullopt));
    // If a temporary file were opened through the link, its contents would end up here in place of
    // these words.
    EXPECT_EQ(ReadBytes(victim), "keep me");
    EXPECT_EQ(ReadBytes(pgn), Layouts()[0].Without(1));
}

}  // namespace
}  // namespace velmora::database

namespace velmora::database {
namespace {

TEST(Rewrite, AppendExtendsTheIndexAsAFullRebuildWould) {
    const std::string g = "[Event \"e\"]\n[White \"w\"]\n";
    // Each base ends in a different state that the appended text has to continue from: nothing, a
    // finished game, an open comment, an open header, an open line. In the byte order mark case
    // the "{" follows a ";", which in PGN makes the rest of the line a comment, so it must not
    // open one itself.
    const std::string bases[] = {
        "",
        g + "\n1. e4 *\n",
        g + "\n1. e4 {open comment\n",  // swallows what follows
        g,                              // tags only, no movetext yet
        g + "\n1. e4 e5",               // no line end at the end
        "\xEF\xBB\xBF" + g + "\n*\n\n" + g + "\n1. d4 ; {\n",
        Layouts()[3].File(),
    };
    for (const std::string& base : bases) {
        TempDir dir;
        const std::string pgn = dir.File("db.pgn");
        WriteBytes(pgn, base);
        GameDatabase db;
        ASSERT_TRUE(db.OpenDatabase(pgn));
        ASSERT_TRUE(db.AppendText(ReplacementText));
        // The second append builds on the index as extended by the first, so an error in the state
        // carried over shows even if the first result looked right.
        ASSERT_TRUE(db.AppendText(SampleGame("Late", "Comer", "1. a3 *", "\n")));
        // The reference is built from the final bytes alone and knows nothing of the two appends.
        const GameIndex full = BuildIndexOfText(ReadBytes(pgn));
        EXPECT_EQ(db.Index().offsets, full.offsets) << base;
        EXPECT_EQ(db.Index().players, full.players) << base;
        EXPECT_EQ(db.Index().events, full.events) << base;
        // The saved index must agree too, byte for byte, or the next program start would work from
        // other data than this one.
        EXPECT_EQ(ReadBytes(dir.File("db.pgi")), *EncodeIndex(full)) << base;
    }
}

}  // namespace
}  // namespace velmora::database
