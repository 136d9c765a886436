// The index scanner and the reader on mutated real files: the scanner finds
// exactly the games the reader reads, however the text is cut into blocks
// and however many threads share it, and the database trusts the index it
// makes; and a delete or replace on such a file keeps every other game or
// changes nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "database/game_index.h"
#include "database/game_scanner.h"
#include "rewrite_property.h"
#include "support/fuzz.h"

namespace velmora::database {
namespace {

using testing::ReadBytes;
using testing::SetAge;
using testing::TempDir;
using testing::WriteBytes;

// The scan of `text` fed in pieces cut at `cuts`.
std::vector<std::uint64_t> ScanInPieces(const std::string& text, std::vector<std::size_t> cuts) {
    struct Sink : GameScanner::Sink {
        std::vector<std::uint64_t> starts;
        void GameStart(std::uint64_t offset) override { starts.push_back(offset); }
        bool WantsValue(std::string_view) const override { return true; }
        void Tag(const TagLine&) override {}
    } sink;
    GameScanner scanner(sink);
    std::sort(cuts.begin(), cuts.end());
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
        scanner.Feed(std::string_view(text).substr(from, cut - from));
        from = cut;
    }
    scanner.Feed(std::string_view(text).substr(from));
    scanner.Finish();
    return sink.starts;
}

TEST(Fuzz, IndexScannerFindsTheGamesTheReaderReads) {
    test_support::FuzzRun run("index-scanner", 1000);
    TempDir dir;
    const std::string pgn = dir.File("db.pgn");
    const std::string pgi = dir.File("db.pgi");
    testing::UnsyncedFileOps ops;
    while (run.Next()) {
        const bool large = run.Below(8) == 0;
        const std::string text = test_support::PgnFuzzInput(run, large ? 20000 : 4000);
        std::vector<std::uint64_t> reader;
        testing::ReaderGames(text, &reader);
        ASSERT_EQ(BuildIndexOfText(text).offsets, reader) << text;
        std::vector<std::size_t> cuts;
        for (int i = static_cast<int>(run.Below(4)); i > 0; --i)
            cuts.push_back(run.Below(text.size() + 1));
        ASSERT_EQ(ScanInPieces(text, cuts), reader) << text;
        // The index the scanner makes is one the database trusts when it
        // finds it newer than the file (it would otherwise be rebuilt,
        // losing the planted name).
        WriteBytes(pgn, text);
        GameIndex planted = BuildIndexOfText(text);
        planted.players = {"Planted"};
        WriteBytes(pgi, *EncodeIndex(planted));
        SetAge(pgn, 100);
        SetAge(pgi, 10);
        {
            GameDatabase db(ops);
            ASSERT_TRUE(db.OpenDatabase(pgn));
            ASSERT_EQ(db.PlayerNames(), planted.players) << text;
        }
        std::filesystem::remove(pgi);
        if (large) {
            BuildOptions options;
            options.threads = 4;
            options.minChunk = 1024;
            const IndexBuild build = BuildIndex(SystemFileOps(), pgn, {}, MaxIndexEntry, options);
            ASSERT_EQ(build.index.offsets, reader) << text;
        }
    }
}

TEST(Fuzz, RewritesKeepEveryOtherGameOrChangeNothing) {
    test_support::FuzzRun run("rewrite", 400);
    TempDir dir;
    const std::string pgn = dir.File("db.pgn");
    const std::string pgi = dir.File("db.pgi");
    while (run.Next()) {
        const std::string text = test_support::PgnFuzzInput(run);
        WriteBytes(pgn, text);
        std::filesystem::remove(pgi);
        if (run.Below(3) == 0) {
            // An index of another text, newer than the file.
            WriteBytes(pgi,
                       *EncodeIndex(BuildIndexOfText(test_support::MutatePgn(text, run.Random()))));
            SetAge(pgn, 100);
            SetAge(pgi, 10);
        }
        const auto n = static_cast<std::int32_t>(1 + run.Below(8));
        const bool replace = run.Below(3) == 0;
        testing::ExpectRewriteKeepsTheOtherGames(
            pgn, n,
            replace ? std::optional<std::string>("[Event \"R\"]\n\n1. d4 *\n") : std::nullopt,
            "input " + std::to_string(run.Inputs()));
    }
}

}  // namespace
}  // namespace velmora::database
