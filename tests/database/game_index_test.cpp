// The ".pgi" index: its bytes, where games begin, and when an index file is
// trusted or rebuilt.
#include "database/game_index.h"

#include <gtest/gtest.h>

#include "database/companion_files.h"
#include "database/game_database.h"
#include "database/game_scanner.h"
#include "database_test_support.h"

namespace velmora::database {
namespace {

using testing::ReadBytes;
using testing::SampleGame;
using testing::SetAge;
using testing::TempDir;
using testing::WriteBytes;

// Reads four bytes as a number with the lowest byte first, so 04 01 00 00 gives 260. The cast to
// unsigned char matters: a byte of 0x80 or more could otherwise be negative and fill the upper
// bits with ones. The caller must make sure that four bytes exist at `at`.
std::uint32_t Word(const std::string& bytes, std::size_t at) {
    std::uint32_t w = 0;
    for (int i = 3; i >= 0; --i) w = (w << 8) | static_cast<unsigned char>(bytes[at + i]);
    return w;
}

TEST(GameIndexFile, EmptyDatabaseHasSixByteIndex) {
    TempDir dir;
    const std::string pgn = dir.File("empty.pgn");
    GameDatabase db;
    ASSERT_TRUE(db.CreateDatabase(pgn));
    ASSERT_TRUE(db.OpenDatabase(pgn));
    EXPECT_EQ(db.NumberOfGames(), 0);
    // The first word is the number of games plus one, here 1, and two zero bytes close the empty
    // player and event lists. The length 6 must be given, because a string built from the literal
    // alone would end at its first zero byte.
    EXPECT_EQ(ReadBytes(dir.File("empty.pgi")), std::string("\x01\x00\x00\x00\x00\x00", 6));
}

TEST(GameIndexFile, AppendedGamesGiveOffsetPlusNumberPlusOne) {
    TempDir dir;
    const std::string pgn = dir.File("three.pgn");
    GameDatabase db;
    ASSERT_TRUE(db.CreateDatabase(pgn));
    ASSERT_TRUE(db.OpenDatabase(pgn));
    // As the program writes a game: an empty line first.
    const std::string games[] = {"\n" + SampleGame("A", "B", "1. e4 *", "\n"),
                                 "\n" + SampleGame("C", "D", "1. d4 *", "\n"),
                                 "\n" + SampleGame("E", "F", "1. c4 *", "\n")};
    for (const auto& g : games) ASSERT_TRUE(db.AppendText(g));

    const std::string file = ReadBytes(pgn);
    const std::string index = ReadBytes(dir.File("three.pgi"));
    // 16 bytes are the count word and three entries of four bytes each. Without this check the
    // reads below could run past the end.
    ASSERT_GE(index.size(), 16u);
    EXPECT_EQ(Word(index, 0), 4u);
    std::size_t from = 0;
    for (std::uint32_t k = 1; k <= 3; ++k) {
        // The first tag stands at offset 2, after CR LF, so game 1 has the entry 2 + 1 + 1 = 4.
        // Searching on from offset + 1 steps past the tag just found.
        const std::size_t offset = file.find("[Event", from);
        ASSERT_NE(offset, std::string::npos);
        EXPECT_EQ(Word(index, 4 * k), offset + k + 1) << "game " << k;
        from = offset + 1;
    }
    // A new file gets CR LF line ends; the first game follows its empty line.
    EXPECT_EQ(file.substr(0, 9), "\r\n[Event ");
    // The games were passed in with bare LF line ends. Had they been stored unchanged, their empty
    // lines would show up here as two LFs in a row.
    EXPECT_EQ(file.find("\n\n"), std::string::npos);
    // Name lists: players, a zero byte, events, a zero byte.
    const std::string names = index.substr(16);
    // "Test" is the event of three games but is listed once. The length counts 12 bytes for the
    // six players, 1 to close their list, 5 for the event and 1 to close the events.
    EXPECT_EQ(names, std::string("A\0B\0C\0D\0E\0F\0\0Test\0\0", 19));
}

// Where games begin in texts other programs write.
struct StartsCase {
    const char* name;
    std::string text;
    std::vector<std::uint64_t> starts;
};

std::vector<StartsCase> StartsCases() {
    // These two tag lines take 24 bytes, which gives the offsets below: with 11 bytes of movetext,
    // the second game of the first case begins at 24 + 11 = 35.
    const std::string g = "[Event \"e\"]\n[White \"w\"]\n";
    return {
        {"header followed directly by movetext", g + "1. e4 e5 *\n" + g + "1. d4 *\n", {0, 35}},
        {"wrapped clock comment starting with [",
         g + "\n1. e4 { a long\n[%clk 0:01:00] } e5 *\n",
         {0}},
        {"tag-like line inside a comment", g + "\n1. e4 {see\n[Event \"old\"]\n} *\n", {0}},
        {"movetext line starting with [ that is no tag", g + "\n1. e4\n[not a tag] e5 *\n", {0}},
        {"semicolon comment does not open a brace",
         g + "\n1. e4 ; {x\n*\n" + g + "\n1. d4 *\n",
         {0, 38}},
        {"empty line inside the tags", "[Event \"e\"]\n\n[Date \"d\"]\n\n1. e4 *\n", {0}},
        {"repeated tag after an empty line begins a new game",
         g + "\n" + g + "\n1. e4 *\n",
         {0, 25}},
        {"byte-order mark before the first tag", "\xEF\xBB\xBF" + g + "\n*\n", {3}},
        {"CR LF, LF and CR mixed",
         "[Event \"a\"]\r\n\r\n1. e4 *\r\n\n[Event \"b\"]\n\n*\n\r[Event \"c\"]\r\r*\r",
         {0, 25, 41}},
        {"comments before the first tags belong to no game",
         "{note}\n;more\n\n" + g + "\n*\n",
         {14}},
        // As the reader sees it: a game without tags, which it reports as
        // unreadable rather than hiding it.
        {"text before the first tags is a game without tags",
         "Games of the club\n{note}\n\n" + g + "\n*\n",
         {0, 26}},
        {"comment lines before the moves of a game without tags",
         "{note\nmore}\n1. e4 *\n\n" + g + "\n*\n",
         {0, 21}},
        {"escape line is ignored", g + "%[Event \"x\"]\n1. e4 *\n", {0}},
        {"tags only at the end still count", g + "\n1. e4 *\n\n" + g, {0, 34}},
    };
}

TEST(GameScanning, FindsRealGameStarts) {
    for (const StartsCase& c : StartsCases()) {
        const GameIndex index = BuildIndexOfText(c.text);
        // Scanning the whole text in one go sets the baseline. A failure here still lets the cuts
        // below run, while a failing cut ends the test at once.
        EXPECT_EQ(index.offsets, c.starts) << c.name;
        // Block by block, cut at every position, the scan finds the same.
        for (std::size_t cut = 1; cut < c.text.size(); ++cut) {
            GameIndex split;
            // This sink records game starts and declines tag values, since names play no part in
            // this comparison. `out` has to be set before the first Feed, because GameStart writes
            // through it.
            struct Sink : GameScanner::Sink {
                std::vector<std::uint64_t>* out;
                void GameStart(std::uint64_t o) override { out->push_back(o); }
                bool WantsValue(std::string_view) const override { return false; }
                void Tag(const TagLine&) override {}
            } sink;
            sink.out = &split.offsets;
            GameScanner scanner(sink);
            scanner.Feed(std::string_view(c.text).substr(0, cut));
            scanner.Feed(std::string_view(c.text).substr(cut));
            // Finish follows the last block, as a block's end alone does not tell the scanner that
            // the text is over.
            scanner.Finish();
            ASSERT_EQ(split.offsets, c.starts) << c.name << ", cut at " << cut;
        }
    }
}

TEST(GameScanning, NameListsKeepKnownDistinctValues) {
    const std::string text =
        "[Event \"Open\"]\n[White \"Tal, M.\"]\n[Black \"?\"]\n\n*\n\n"
        "[event \"Open\"]\n[WHITE \"Smyslov\"]\n[Black \"Tal, M.\"]\n\n*\n\n"
        "[Event \"????\"]\n[White \"say \\\"hi\\\"\"]\n[Black \"\"]\n\n*\n";
    const GameIndex index = BuildIndexOfText(text);
    // Names keep the order in which they first appear, whichever colour they have: "Tal, M." is
    // White in game 1 and Black in game 2 but is listed once. Question marks and empty values are
    // left out, tag names match in any letter case, and escaped quotes are stored as plain quotes.
    EXPECT_EQ(index.players, (std::vector<std::string>{"Tal, M.", "Smyslov", "say \"hi\""}));
    EXPECT_EQ(index.events, (std::vector<std::string>{"Open"}));
}

TEST(GameIndexFile, DecodeRejectsDamagedIndexes) {
    GameIndex good;
    good.offsets = {2, 120, 300};
    good.players = {"A", "B"};
    good.events = {"E"};
    // The encoded form has 24 bytes: the count word, three entries, five bytes of players and
    // three of events. The undamaged bytes must decode first, otherwise the refusals below would
    // prove nothing.
    const std::string bytes = *EncodeIndex(good);
    ASSERT_TRUE(DecodeIndex(bytes, 400).has_value());
    EXPECT_EQ(DecodeIndex(bytes, 400)->offsets, good.offsets);

    std::string countTooHigh = bytes;
    // A count word of 100 claims 99 games, which would need 400 bytes for the words alone.
    countTooHigh[0] = 100;
    // Cuts right after the third entry, where the player list should begin.
    std::string offsetsOnly = bytes.substr(0, 16);
    std::string unterminated = bytes.substr(0, bytes.size() - 1);
    std::string descending = bytes;
    // Byte 8 is the low byte of game 2's entry. That entry was 120 + 2 + 1 = 123 and becomes 0,
    // below game 1's entry of 4.
    descending[8] = 0;  // game 2 before game 1
    std::string trailing = bytes + "x";
    const struct {
        const char* name;
        std::string bytes;
        // Size of the PGN file the index is checked against. Game 3 begins at offset 300, so a
        // file of 300 bytes has nothing there and the same bytes that pass with 400 are refused.
        std::uint64_t pgnSize;
    } bad[] = {
        {"count word larger than the file", countTooHigh, 400},
        {"offsets only (no name lists)", offsetsOnly, 400},
        {"event list not terminated", unterminated, 400},
        {"offsets not rising", descending, 400},
        {"offset beyond the PGN file", bytes, 300},
        {"bytes after the lists", trailing, 400},
        {"shorter than a count word", "\x01", 400},
    };
    for (const auto& c : bad) EXPECT_FALSE(DecodeIndex(c.bytes, c.pgnSize).has_value()) << c.name;
}

TEST(GameIndexFile, ValidNewerIndexIsUsedAndNewerPgnRebuildsIt) {
    TempDir dir;
    const std::string pgn = dir.File("db.pgn");
    WriteBytes(pgn, SampleGame("A", "B") + "\r\n" + SampleGame("C", "D"));
    {
        GameDatabase db;
        ASSERT_TRUE(db.OpenDatabase(pgn));
        ASSERT_EQ(db.NumberOfGames(), 2);
    }
    // An index newer than the file is believed when its games are where the
    // file has them (the names are not checked)...
    const std::uint64_t second = ReadBytes(pgn).find("[Event", 1);
    GameIndex planted;
    planted.offsets = {0, second};
    // No game has this player, so the name shows which way the database went: it appears if the
    // planted index was used and vanishes if the games were scanned again.
    planted.players = {"Planted"};
    WriteBytes(dir.File("db.pgi"), *EncodeIndex(planted));
    // The ages are set by hand because files written in quick succession may carry nearly the same
    // time. 100 against 50 seconds makes the index clearly the newer one.
    SetAge(pgn, 100);
    SetAge(dir.File("db.pgi"), 50);
    {
        GameDatabase db;
        ASSERT_TRUE(db.OpenDatabase(pgn));
        EXPECT_EQ(db.NumberOfGames(), 2);
        EXPECT_EQ(db.PlayerNames(), std::vector<std::string>{"Planted"});
    }
    // ...until another program changes the PGN file.
    WriteBytes(pgn, ReadBytes(pgn) + "\r\n" + SampleGame("E", "F"));
    // At 10 seconds the PGN file is now newer than the index at 50, so the planted name has to
    // give way to the scanned ones.
    SetAge(pgn, 10);
    {
        GameDatabase db;
        ASSERT_TRUE(db.OpenDatabase(pgn));
        EXPECT_EQ(db.NumberOfGames(), 3);
        EXPECT_EQ(db.PlayerNames(), (std::vector<std::string>{"A", "B", "C", "D", "E", "F"}));
    }
}

// A newer index whose games all begin where the scanner finds them is used,
// however oddly the games are laid out; one whose entry is a later line of a
// header (another file's index landing on a tag line) is rebuilt.
TEST(GameIndexFile, NewerIndexIsTrustedExactlyWhenItsGamesBeginThere) {
    const std::string g = "[Event \"E\"]\n[White \"w\"]\n\n1. e4 *\n\n";
    const struct {
        const char* name;
        std::string text;
        std::size_t games;
    } layouts[] = {
        {"plain games", g + g + g + g, 4},
        {"headers without movetext", "[Event \"a\"]\n\n[Event \"b\"]\n\n[Event \"c\"]\n\n" + g, 4},
        {"an empty line in a header, then a repeated tag",
         g + "[Event \"a\"]\n\n[Site \"s\"]\n[Event \"b\"]\n\n1. d4 *\n" + g, 4},
        {"carriage returns alone", "[Event \"a\"]\r[Site \"s\"]\r\r1. e4 *\r\r" + g + g, 3},
        {"a byte-order mark in the middle", g + "\xEF\xBB\xBF" + g + g, 3},
        {"games without empty lines between",
         "[Event \"a\"]\n1. e4 *\n[Event \"b\"]\n1. d4 *\n" + g + g, 4},
    };
    TempDir dir;
    const std::string pgn = dir.File("db.pgn");
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.name);
        WriteBytes(pgn, layout.text);
        GameIndex index = BuildIndexOfText(layout.text);
        // Each layout has at least three games, which the change to offsets[2] below depends on.
        ASSERT_EQ(index.GameCount(), layout.games);
        index.players = {"Planted"};
        for (const bool intoHeader : {false, true}) {
            // In the plain layout the games begin at 0, 34, 68 and 102, and the wrong index moves
            // the third from 68 to 80, the start of its White line. The offsets still rise and
            // stay inside the file, so the index decodes well; only a look at the text itself can
            // tell that no game begins there.
            GameIndex planted = index;
            // The second line of the third game's header stands for it.
            if (intoHeader)
                planted.offsets[2] = layout.text.find_first_of("\r\n", planted.offsets[2]) + 1;
            WriteBytes(dir.File("db.pgi"), *EncodeIndex(planted));
            // Both times are set again in each round, since the files were written moments ago and
            // a rebuild in the round before may have replaced the index.
            SetAge(pgn, 100);
            SetAge(dir.File("db.pgi"), 10);
            GameDatabase db;
            ASSERT_TRUE(db.OpenDatabase(pgn));
            // A rebuild finds the one player "w", as the headers that do not come from `g` name no
            // players.
            EXPECT_EQ(db.PlayerNames(),
                      intoHeader ? std::vector<std::string>{"w"} : planted.players)
                << (intoHeader ? "a wrong entry was believed" : "a right index was rebuilt");
            // The count is the same on both paths, so it cannot show which one was taken; the
            // names above do that.
            EXPECT_EQ(db.NumberOfGames(), static_cast<std::int32_t>(layout.games));
        }
    }
}

TEST(GameIndexFile, InvalidIndexIsRebuilt) {
    TempDir dir;
    const std::string pgn = dir.File("db.pgn");
    const std::string text = SampleGame("A", "B") + "\r\n" + SampleGame("C", "D");
    WriteBytes(pgn, text);
    const std::string rebuilt = *EncodeIndex(BuildIndexOfText(text));
    // In the last entry the count 2 stands for one game, and 5 - 1 - 1 gives offset 3, in the
    // middle of the first tag. That index is well formed, so it has to be refused by comparing it
    // with the PGN text.
    const std::string damaged[] = {
        std::string("\x03\x00\x00\x00\x04\x00\x00\x00\x50\x00\x00\x00", 12),  // offsets only
        std::string("\x09\x00\x00\x00\x04\x00\x00\x00\x00\x00", 10),          // count too high
        std::string("\x02\x00\x00\x00\x02\x00\x00\x00X\x00", 10),             // lists open
        std::string("\x02\x00\x00\x00\x05\x00\x00\x00\x00\x00", 10),          // game not at a tag
    };
    for (const std::string& bytes : damaged) {
        WriteBytes(dir.File("db.pgi"), bytes);
        // Just the PGN file is made older. The damaged index was written a moment ago and counts
        // as newer, so its age cannot be what causes the rebuild.
        SetAge(pgn, 100);
        GameDatabase db;
        ASSERT_TRUE(db.OpenDatabase(pgn));
        EXPECT_EQ(db.NumberOfGames(), 2);
        // The rebuilt index must also reach the disk, byte for byte what a direct scan of the text
        // encodes to.
        EXPECT_EQ(ReadBytes(dir.File("db.pgi")), rebuilt);
    }
}

TEST(CompanionFiles, OnlyNamesEndingInPgnGetThem) {
    const struct {
        const char* path;
        const char* index;  // nullptr: none
    } cases[] = {
        {"/a/games.pgn", "/a/games.pgi"},
        {"/a/GAMES.PGN", "/a/GAMES.PGi"},
        {"/a/x.Pgn", "/a/x.Pgi"},
        {"/a/games.pgi", nullptr},
        {"/a/games.txt", nullptr},
        {"/a/pgn", nullptr},
        {"/a/.pgn", nullptr},
        {"games.pgn.bak", nullptr},
    };
    for (const auto& c : cases) {
        // The index name swaps the last letter for a small "i" and leaves the rest alone, so "PGN"
        // becomes "PGi". A bare ".pgn" with nothing before the dot gets no companion files.
        const auto index = IndexPathFor(c.path);
        if (c.index) {
            ASSERT_TRUE(index.has_value()) << c.path;
            EXPECT_EQ(*index, c.index);
            // The temporary name adds to the full file name instead of swapping a letter.
            EXPECT_EQ(*RewriteTempPathFor(c.path), std::string(c.path) + "$$$");
            EXPECT_EQ(QueuePathFor(c.path)->back(), 'r');
        } else {
            EXPECT_FALSE(index.has_value()) << c.path;
            EXPECT_FALSE(RewriteTempPathFor(c.path).has_value()) << c.path;
            EXPECT_FALSE(QueuePathFor(c.path).has_value()) << c.path;
        }
    }
}

TEST(CompanionFiles, OtherNamesAreIndexedInMemoryOnly) {
    TempDir dir;
    // A file whose name would turn into itself, and a neighbour that must stay.
    const std::string path = dir.File("games.pgi");
    const std::string text = SampleGame("A", "B") + "\r\n" + SampleGame("C", "D");
    WriteBytes(path, text);
    GameDatabase db;
    // Swapping the last letter of "games.pgi" would give the same name again, and saving an index
    // there would overwrite the games. Opening must still work, with the index held in memory.
    ASSERT_TRUE(db.OpenDatabase(path));
    EXPECT_EQ(db.NumberOfGames(), 2);
    EXPECT_EQ(ReadBytes(path), text);
    // A rewrite is refused for such a name, with an error of its own and the file untouched.
    EXPECT_FALSE(db.RewriteDatabase(1, std::nullopt));
    EXPECT_EQ(db.LastError(), DatabaseError::NotPgnName);
    EXPECT_EQ(ReadBytes(path), text);
    // One entry in the folder means that no index, temporary or queue file was left beside the
    // games.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(GameIndexFile, FilesBeyondThirtyTwoBitEntriesAreRefused) {
    TempDir dir;
    // A sparse file longer than 4 GB: refused before it is read.
    const std::string huge = dir.File("huge.pgn");
    {
        FileHandle f(SystemFileOps(), SystemFileOps().Create(huge));
        ASSERT_TRUE(f.IsOpen());
        // Sets the length to 5 GB without writing any data. The LL suffix is needed because the
        // shift would overflow an int.
        ASSERT_EQ(::ftruncate(f.Fd(), (5LL << 30)), 0);
    }
    GameDatabase db;
    EXPECT_FALSE(db.OpenDatabase(huge));
    EXPECT_EQ(db.LastError(), DatabaseError::TooLarge);
    EXPECT_FALSE(testing::Exists(dir.File("huge.pgi")));

    // The entry is offset + number + 1: a last game that starts just before
    // the end overflows its entry although the file is below the limit.
    const std::string pgn = dir.File("small.pgn");
    std::string text;
    for (int i = 0; i < 19; ++i) text += SampleGame("A", "B");
    // The twentieth game is one tag of 11 bytes with no line end, so it begins 11 bytes before the
    // end of the file.
    text += "[Event \"x\"]";
    WriteBytes(pgn, text);
    // This comes to the file size plus 10, so a limit can lie above the file size and still be too
    // low for the last entry.
    const std::uint64_t lastEntry = (text.size() - 11) + 20 + 1;
    ASSERT_GT(lastEntry, text.size());
    GameDatabase limited;
    limited.SetMaxIndexEntry(lastEntry - 1);
    EXPECT_FALSE(limited.OpenDatabase(pgn));
    EXPECT_EQ(limited.LastError(), DatabaseError::TooLarge);
    // The limit itself is allowed: one less refuses the file, the exact value opens it. The same
    // object is used again, so a refused open must not block a later one.
    limited.SetMaxIndexEntry(lastEntry);
    EXPECT_TRUE(limited.OpenDatabase(pgn));
    EXPECT_EQ(limited.NumberOfGames(), 20);
}

TEST(GameIndexFile, IndexIsWrittenThroughTemporaryFile) {
    TempDir dir;
    const std::string pgn = dir.File("db.pgn");
    WriteBytes(pgn, SampleGame("A", "B"));
    // This text is no valid index, yet it is written anew in each pass and so is newer than the
    // PGN file. Each pass therefore has to build and save an index.
    const std::string oldIndex = "stale but newer";
    // Every step of writing the index fails in turn: the database still opens
    // (the index is in memory), and no stale or half index file is left.
    for (int failAt = 0;; ++failAt) {
        WriteBytes(dir.File("db.pgi"), oldIndex);
        // A new counter starts at step 0 in each pass, so pass 3 lets steps 0 to 2 succeed and
        // fails step 3.
        testing::FailingFileOps ops(failAt);
        GameDatabase db(ops);
        ASSERT_TRUE(db.OpenDatabase(pgn));
        EXPECT_EQ(db.NumberOfGames(), 1);
        EXPECT_FALSE(testing::Exists(dir.File("db.pgi$$$")));
        // No failure means that `failAt` lies beyond the last step: each step has had its turn,
        // and this pass must leave a complete index.
        if (!ops.failed()) {
            GameIndex expected;
            expected.offsets = {0};
            expected.players = {"A", "B"};
            expected.events = {"Test"};
            EXPECT_EQ(ReadBytes(dir.File("db.pgi")), *EncodeIndex(expected));
            break;
        }
        EXPECT_EQ(db.LastError(), DatabaseError::IndexNotSaved);
        // The old index must be gone as well; left in place, it would still look newer than the
        // PGN file at the next open.
        EXPECT_FALSE(testing::Exists(dir.File("db.pgi"))) << "step " << failAt;
        // Ends the test if saving ever takes more steps than expected, as the loop has no limit of
        // its own.
        ASSERT_LT(failAt, 20);
    }
}

}  // namespace
}  // namespace velmora::database

namespace velmora::database {
namespace {

TEST(GameIndexFile, BuildInChunksEqualsOnePass) {
    const std::string folder = std::string(VELMORA_DATA) + "/pgn/";
    std::string real;
    for (const char* name : {"Capablanca.pgn", "London1851-lf.pgn", "tatamast22-oneline.pgn",
                             "chessbase-empty-line.pgn", "stockfish-learning.pgn"})
        real += ReadBytes(folder + name) + "\n";
    if (real.size() < 100000) GTEST_SKIP() << "no test data in " << folder;
    // Where a cut lands inside a comment, or after a game without moves, the
    // chunks cannot be joined: the build must still come out the same.
    std::string tricky;
    // Each round adds two games. The "inside" tag belongs to a brace comment and starts no game,
    // but a chunk that begins within the comment cannot know that by itself. The whole text is
    // about 27,000 bytes long.
    for (int i = 0; i < 300; ++i)
        tricky += "[Event \"t\"]\n[White \"P" + std::to_string(i) +
                  "\"]\n\n1. e4 {a comment\n\n[Event \"inside\"]\n\n} e5 *\n\n"
                  "[Event \"no moves\"]\n\n";
    const struct {
        const char* name;
        std::string text;
    } files[] = {{"real games", real}, {"comments and empty games", tricky}};
    TempDir dir;
    for (const auto& f : files) {
        const std::string pgn = dir.File("big.pgn");
        WriteBytes(pgn, f.text);
        // One thread gives the reference. It is checked against the scan of the text in memory
        // first, so the split builds below are compared with a result already confirmed.
        const IndexBuild one = BuildIndex(SystemFileOps(), pgn, {}, MaxIndexEntry, {1, 0});
        ASSERT_EQ(one.status, IndexBuildStatus::Ok);
        EXPECT_EQ(one.index.offsets, BuildIndexOfText(f.text).offsets);
        for (const unsigned threads : {2u, 3u, 8u}) {
            // With 4096 bytes the tricky text is large enough for several chunks, while 65536 is
            // more than its whole length. The real games have at least 100,000 bytes.
            for (const std::uint64_t chunk : {4096u, 65536u}) {
                const IndexBuild split =
                    BuildIndex(SystemFileOps(), pgn, {}, MaxIndexEntry, {threads, chunk});
                ASSERT_EQ(split.status, IndexBuildStatus::Ok);
                EXPECT_EQ(split.index.offsets, one.index.offsets) << f.name << " " << threads;
                // Comparing the lists directly also checks their order, so names found by
                // different threads must come out in the order of one pass through the file.
                EXPECT_EQ(split.index.players, one.index.players) << f.name << " " << threads;
                EXPECT_EQ(split.index.events, one.index.events) << f.name << " " << threads;
                EXPECT_EQ(split.pgnSize, f.text.size());
            }
        }
    }
}

}  // namespace
}  // namespace velmora::database
