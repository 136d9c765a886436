// The database on the real PGN files of the test data (copied to a scratch
// folder): game counts against pgn-extract, every game loaded through the
// index as the reader reads the file front to back, rewrites that keep every
// other game, and the local search against pgn-extract's tag matching.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <regex>

#include "database/game_database.h"
#include "database/game_io.h"
#include "database_test_support.h"
#include "game/pgn_line_reader.h"
#include "game/pgn_writer.h"
#include "support/command.h"

namespace velmora::database {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// The build passes in the location of the test data. Tests read the originals here but rewrite
// only copies of them.
const std::string PgnFolder = std::string(VELMORA_DATA) + "/pgn";
// A fixed path, so each test looks for it first. The count and search tests skip without it, while
// the delete test only drops its comparison with the peer.
const std::string PgnExtract = "/usr/games/pgn-extract";

// Bare file names, since Copy joins them to the folder itself. They are sorted because
// directory_iterator gives no fixed order, and failures should come in the same order on each run.
std::vector<std::string> RealFileNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(PgnFolder))
        if (entry.path().extension() == ".pgn") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// pgn-extract's "N games matched out of M": M, or N with `matched`.
std::optional<int> PgnExtractCount(const std::string& file, const std::string& criterion = "",
                                   bool matched = false) {
    // The games themselves go to /dev/null. The summary line is printed on stderr, so 2>&1 is
    // needed to catch it in the output.
    const std::string output =
        test_support::RunCommand(PgnExtract + " " + criterion + " -o /dev/null '" + file + "' 2>&1")
            .out;
    std::smatch m;
    // The optional "s" also accepts "1 game matched out of 1". Output without such a line, as when
    // the program could not run, gives nullopt rather than a count of 0.
    if (!std::regex_search(output, m, std::regex(R"((\d+) games? matched out of (\d+))")))
        return std::nullopt;
    // For "3 games matched out of 10" group 1 is 3 and group 2 is 10, so the result is 10, or 3
    // with `matched`.
    return std::stoi(m[matched ? 1 : 2].str());
}

// The games as pgn-extract writes them again.
std::string PgnExtractOutput(const std::string& file, const std::string& options) {
    // Messages on stderr are dropped here, unlike in PgnExtractCount, so that two outputs can be
    // compared as nothing but game text.
    return test_support::RunCommand(PgnExtract + " -s " + options + " '" + file + "' 2>/dev/null")
        .out;
}

// Only the end is trimmed, because a rewrite may change the blank lines between games. Anything
// that differs at the start or inside a game still shows.
std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

// Game n lands at position n - 1, which is the offset the callers use when they erase or skip a
// game.
std::vector<std::string> TrimmedGameTexts(GameDatabase& db) {
    std::vector<std::string> texts;
    for (std::int32_t n = 1; n <= db.NumberOfGames(); ++n)
        texts.push_back(Trimmed(*db.GameText(n)));
    return texts;
}

// Each test gets its own fixture and so its own folder. Tests reach the data through Copy, which
// makes it harmless to rewrite a database in place.
class RealFiles : public ::testing::Test {
  protected:
    // A skip in SetUp keeps the test body from running, so the bodies may take the folder for
    // granted.
    void SetUp() override {
        if (!std::filesystem::exists(PgnFolder)) GTEST_SKIP() << "no test data in " << PgnFolder;
    }
    // Copying the same name again overwrites the earlier copy, which puts the original bytes back
    // after a rewrite.
    std::string Copy(const std::string& name) {
        const std::string path = dir_.File(name);
        std::filesystem::copy_file(PgnFolder + "/" + name, path,
                                   std::filesystem::copy_options::overwrite_existing);
        // copy_file carries the permissions over, so a read-only original would give a copy that
        // can be neither rewritten nor overwritten by the next call.
        std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
        return path;
    }
    TempDir dir_;
};

TEST_F(RealFiles, GameCountsAgreeWithPgnExtract) {
    if (!std::filesystem::exists(PgnExtract)) GTEST_SKIP() << "pgn-extract is not installed";
    for (const std::string& name : RealFileNames()) {
        const std::string path = Copy(name);
        // Without a criterion the second number of the summary is used, which is the total the
        // index has to reach.
        const auto expected = PgnExtractCount(path);
        ASSERT_TRUE(expected.has_value()) << name;
        GameDatabase db;
        ASSERT_TRUE(db.OpenDatabase(path)) << name;
        EXPECT_EQ(db.NumberOfGames(), *expected) << name;
    }
}

// Two paths to the same games run side by side: one reader going through the file, and a load by
// number through the index. They must agree on errors and offsets as well as on content.
TEST_F(RealFiles, GamesLoadedThroughTheIndexEqualAFrontToBackRead) {
    game::ChessGame viaIndex, inOrder;
    for (const std::string& name : RealFileNames()) {
        const std::string path = Copy(name);
        GameDatabase db;
        ASSERT_TRUE(db.OpenDatabase(path)) << name;
        // Binary mode keeps line ends as they are, so offsets counted by the reader are byte
        // positions in the file and can be compared with those of the index.
        std::FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        game::PgnLineReader in(file);
        std::int32_t n = 0;
        for (;;) {
            const game::LoadResult sequential = game::LoadGame(inOrder, in);
            if (!sequential.found) break;
            ++n;
            const game::LoadResult indexed = LoadGame(db, viaIndex, n);
            ASSERT_TRUE(indexed.found) << name << " game " << n;
            // A game with errors is fine here as long as both paths judge it alike, so the flags
            // are compared and neither has to be true.
            EXPECT_EQ(indexed.ok, sequential.ok) << name << " game " << n << ": " << indexed.error;
            // The index points past a byte-order mark; where the reader puts
            // the first game of such a file is its own business.
            if (n > 1 || !ReadBytes(path).starts_with("\xEF\xBB\xBF")) {
                EXPECT_EQ(indexed.gameOffset, sequential.gameOffset) << name << " game " << n;
            }
            // Comparing the written form covers both games in one step and gives readable text
            // when they differ.
            EXPECT_EQ(game::FormatGame(viaIndex), game::FormatGame(inOrder))
                << name << " game " << n;
            EXPECT_EQ(db.currentGame, n);
        }
        std::fclose(file);
        // The loop ends when the reader finds no more, so this catches an index that lists
        // additional games. Loading one past the end must then report that nothing was found.
        EXPECT_EQ(n, db.NumberOfGames()) << name;
        EXPECT_FALSE(LoadGame(db, viaIndex, n + 1).found);
    }
}

TEST_F(RealFiles, ReaderSeesOnlyItsOwnGame) {
    // The second game has no movetext: read on its own it stays empty
    // instead of taking the third game's moves. A line in the first game's
    // movetext that starts with "[" but is no tag keeps the game whole: what
    // the reader leaves unread is reported, never dropped in silence.
    const std::string path = dir_.File("bounded.pgn");
    WriteBytes(path,
               "[Event \"a\"]\n[White \"A\"]\n\n1. e4 e5\n[no tag] 2. Nf3 *\n\n"
               "[Event \"b\"]\n[White \"B\"]\n\n"
               "[Event \"c\"]\n[White \"C\"]\n\n1. d4 d5 *\n");
    GameDatabase db;
    ASSERT_TRUE(db.OpenDatabase(path));
    ASSERT_EQ(db.NumberOfGames(), 3);
    game::ChessGame g;
    // The second game is loaded before the first, so its result cannot depend on a preceding load
    // having moved through the file.
    const game::LoadResult second = LoadGame(db, g, 2);
    EXPECT_TRUE(second.found);
    EXPECT_EQ(g.header.white, "B");
    // A root without a child is a game without moves. Had the reader run on into the third game,
    // d4 would hang here.
    EXPECT_EQ(g.tree.Root().firstChild, nullptr);
    EXPECT_EQ(db.currentGame, 2);
    const game::LoadResult first = LoadGame(db, g, 1);
    int plies = 0;
    // Following firstChild walks the main line. With 2. Nf3 read it counts e4, e5 and Nf3, so 3;
    // if reading stopped at "[no tag]" it counts 2, and then the load must have reported an error.
    for (const game::MoveNode* m = g.tree.Root().firstChild; m; m = m->firstChild) ++plies;
    // Either the reader took the whole movetext, or it says it did not.
    EXPECT_TRUE(plies == 3 || (plies == 2 && !first.ok)) << plies << " " << first.error;

    // A note between two games is no text left unread.
    const std::string noted = dir_.File("noted.pgn");
    WriteBytes(noted,
               "[Event \"a\"]\n\n1. e4 e5 *\n\n{ the next game was played later }\n\n"
               "[Event \"b\"]\n\n1. d4 *\n");
    GameDatabase notes;
    ASSERT_TRUE(notes.OpenDatabase(noted));
    ASSERT_EQ(notes.NumberOfGames(), 2);
    EXPECT_TRUE(LoadGame(notes, g, 1).ok);
    EXPECT_TRUE(LoadGame(notes, g, 2).ok);
    // The current game belongs to each database: loading games 1 and 2 of the other one leaves
    // this at 1, the last game loaded from it.
    EXPECT_EQ(db.currentGame, 1);
}

TEST_F(RealFiles, DeletingKeepsEveryOtherGame) {
    const bool peer = std::filesystem::exists(PgnExtract);
    for (const std::string& name : RealFileNames()) {
        const std::string original = ReadBytes(PgnFolder + "/" + name);
        // A separate copy supplies the count and the texts before any deletion, the reference for
        // each round below.
        GameDatabase probe;
        ASSERT_TRUE(probe.OpenDatabase(Copy(name)));
        const std::int32_t count = probe.NumberOfGames();
        const std::vector<std::string> before = TrimmedGameTexts(probe);
        // The first, the middle and the last game, where the edges of the file matter most. A
        // count of 5 gives 1, 3 and 5; a count of 2 gives 1, 1 and 2.
        for (const std::int32_t k : {1, (count + 1) / 2, count}) {
            if (count < 2) break;
            // A fresh copy for each round, so that exactly one game is missing from the file and
            // `before` stays the right reference.
            const std::string path = Copy(name);
            GameDatabase db;
            ASSERT_TRUE(db.OpenDatabase(path));
            ASSERT_TRUE(DeleteGame(db, k)) << name << " game " << k;
            std::vector<std::string> expected = before;
            expected.erase(expected.begin() + (k - 1));
            EXPECT_EQ(TrimmedGameTexts(db), expected) << name << " without game " << k;
            // Nothing but that game and one separating line went away.
            const std::string now = ReadBytes(path);
            // The sizes are unsigned. If the file had grown, the difference would wrap to a huge
            // number and fail the upper bound.
            const std::size_t removed = original.size() - now.size();
            EXPECT_GE(removed, before[k - 1].size()) << name;
            // The text in `before` is trimmed, so the line ends after the game come on top of its
            // size. Two CRLF pairs, for example, take 4 of the 8 bytes allowed.
            EXPECT_LE(removed, before[k - 1].size() + 8) << name;
            if (peer) {
                // An optional without a value is unequal to any number, so a run without a summary
                // fails here too.
                EXPECT_EQ(PgnExtractCount(path), count - 1) << name << " game " << k;
                // pgn-extract sees the same games as in the original without game k.
                const std::string extracted = PgnExtractOutput(path, "");
                // Two empty outputs would compare equal below, so this first makes sure that games
                // were written at all.
                EXPECT_NE(extracted.find("[Event "), std::string::npos) << name;
                EXPECT_EQ(extracted, PgnExtractOutput(PgnFolder + "/" + name,
                                                      "--skipmatching " + std::to_string(k)))
                    << name << " game " << k;
            }
        }
    }
}

TEST_F(RealFiles, ReplacingKeepsEveryOtherGame) {
    game::ChessGame replacement, loaded;
    {
        // The inner scope closes the source database once the game is loaded; only `replacement`
        // is used from here on.
        GameDatabase source;
        ASSERT_TRUE(source.OpenDatabase(Copy("kasparov-deep-blue-1997.pgn")));
        ASSERT_TRUE(LoadGame(source, replacement, 2).ok);
    }
    for (const char* name : {"Capablanca.pgn", "London1851-lf.pgn", "tatamast22-oneline.pgn",
                             "chessbase-empty-line.pgn", "utf8-bom.pgn"}) {
        const std::string path = Copy(name);
        // A single CRLF anywhere makes the file count as one with CRLF line ends.
        const std::string lineEnd =
            ReadBytes(path).find("\r\n") != std::string::npos ? "\r\n" : "\n";
        GameDatabase db;
        ASSERT_TRUE(db.OpenDatabase(path));
        const std::int32_t count = db.NumberOfGames();
        // The middle game, so that in a file of three or more there are neighbours on both sides
        // to damage. A count of 5 gives game 3.
        const std::int32_t k = (count + 1) / 2;
        std::vector<std::string> expected = TrimmedGameTexts(db);
        ASSERT_TRUE(ReplaceGame(db, k, replacement)) << name;
        // This has to stop the test on a mismatch, because the loop below indexes both lists up to
        // `count`.
        ASSERT_EQ(db.NumberOfGames(), count) << name;
        const std::vector<std::string> after = TrimmedGameTexts(db);
        for (std::int32_t i = 0; i < count; ++i) {
            if (i != k - 1) {
                EXPECT_EQ(after[i], expected[i]) << name << " game " << i + 1;
            }
        }
        ASSERT_TRUE(LoadGame(db, loaded, k).ok) << name;
        // The stored bytes may differ from the source in their line ends, so the games are
        // compared after loading, in written form.
        EXPECT_EQ(game::FormatGame(loaded), game::FormatGame(replacement)) << name;
        // The new game is in the file's own line ends.
        const std::string text = *db.GameText(k);
        if (lineEnd == "\n") {
            EXPECT_EQ(text.find('\r'), std::string::npos) << name;
        } else {
            // The first "\n" must directly follow a "\r": with "\r\n" at 20, "\n" is at 21. A text
            // without line ends fails as well, since npos + 1 wraps to 0.
            EXPECT_EQ(text.find("\n"), text.find("\r\n") + 1) << name;
        }
    }
}

TEST_F(RealFiles, LocalSearchAgreesWithPgnExtractTagMatching) {
    if (!std::filesystem::exists(PgnExtract)) GTEST_SKIP() << "pgn-extract is not installed";
    // Each case states one question twice, as an option for pgn-extract and as a change to the
    // filter. The -Tw and -Tb cases set ignoreColors to 0 to bind the name to a colour; the -Tp
    // cases leave it alone, as that option accepts either colour.
    const struct {
        const char* file;
        const char* criterion;  // pgn-extract's
        void (*set)(SearchFilter&);
    } cases[] = {
        {"Capablanca.pgn", "-TwCapablanca",
         [](SearchFilter& f) {
             f.white = "Capablanca";
             f.ignoreColors = 0;
         }},
        {"Capablanca.pgn", "-TbCapa",
         [](SearchFilter& f) {
             f.black = "Capa";
             f.ignoreColors = 0;
         }},
        {"Capablanca.pgn", "-TpMarshall", [](SearchFilter& f) { f.white = "Marshall"; }},
        {"Capablanca.pgn", "-Tr0-1", [](SearchFilter& f) { f.blackWins = 1; }},
        {"tatamast22.pgn", "-TpCarlsen", [](SearchFilter& f) { f.black = "Carlsen"; }},
        {"tatamast22.pgn", "-Tr1/2-1/2", [](SearchFilter& f) { f.draw = 1; }},
        {"London1851-lf.pgn", "-TwStaunton",
         [](SearchFilter& f) {
             f.white = "Staunton";
             f.ignoreColors = 0;
         }},
    };
    for (const auto& c : cases) {
        const std::string path = Copy(c.file);
        // Passing true selects the number of matched games instead of the total.
        const auto expected = PgnExtractCount(path, c.criterion, true);
        ASSERT_TRUE(expected.has_value()) << c.criterion;
        GameDatabase db;
        ASSERT_TRUE(db.OpenDatabase(path));
        c.set(db.searchFilter);
        EXPECT_EQ(RunLocalSearch(db), static_cast<std::size_t>(*expected))
            << c.file << " " << c.criterion;
        EXPECT_GT(*expected, 0) << "a case that finds nothing proves little: " << c.criterion;
        // Searched in parts by several threads, the same games in the same order.
        const std::vector<std::int32_t> whole = db.filteredGames;
        for (const unsigned threads : {2u, 5u}) {
            RunLocalSearch(db, {threads, 4096});
            EXPECT_EQ(db.filteredGames, whole) << c.criterion << ", " << threads << " threads";
        }
        // The checks below then look at the result of the first search, even if a threaded one
        // went wrong.
        db.filteredGames = whole;
        // Every game found matches on its own, in ascending order.
        game::GameHeader header;
        for (std::size_t i = 0; i < db.filteredGames.size(); ++i) {
            if (i > 0) {
                // Strictly less, so a game listed twice fails as well as one out of order.
                EXPECT_LT(db.filteredGames[i - 1], db.filteredGames[i]);
            }
            ASSERT_TRUE(ReadGameHeader(db, db.filteredGames[i], header));
            EXPECT_TRUE(MatchesFilter(db.searchFilter, header));
        }
    }
}

}  // namespace
}  // namespace velmora::database
