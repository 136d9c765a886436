// The real PGN files of the test data: every game reads without error,
// and writing them is a stable round trip.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game_test_support.h"

namespace velmora::game {
namespace {

namespace fs = std::filesystem;

// Reads the PGN files of the test data through ReadAll and compares what is written with what a
// second reading writes. RealFiles lists the files and ReadFile returns their bytes, line ends
// included. The first output may differ from the source file; the second must equal the first. Two
// further tests compare line-end variants of one file and look at single headers.
std::vector<fs::path> RealFiles() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(fs::path(VELMORA_DATA) / "pgn"))
        if (entry.path().extension() == ".pgn") files.push_back(entry.path());
    // Directory iteration has no fixed order; sorting makes runs comparable.
    std::sort(files.begin(), files.end());
    return files;
}

std::string ReadFile(const fs::path& path) {
    // Binary mode keeps CR bytes, which text mode would drop on Windows.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(RealFiles, EveryGameReadsAndTheRoundTripIsStable) {
    const auto files = RealFiles();
    // Without this an empty or misplaced data folder would pass the loop unnoticed.
    ASSERT_GE(files.size(), 10u);
    int total = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        std::vector<std::string> errors;
        std::string once;
        const int games = testing::ReadAll(ReadFile(file), &once, &errors);
        EXPECT_GT(games, 0);
        // The message is evaluated only on failure, so front() is not called on an empty list.
        EXPECT_TRUE(errors.empty()) << errors.front();
        std::string twice;
        EXPECT_EQ(testing::ReadAll(once, &twice), games);
        EXPECT_EQ(twice, once);
        // Every line written ends in CR LF.
        for (std::size_t at = once.find('\n'); at != std::string::npos;
             at = once.find('\n', at + 1))
            ASSERT_TRUE(at > 0 && once[at - 1] == '\r');
        total += games;
    }
    EXPECT_GT(total, 1000);
}

TEST(RealFiles, LfOnlyAndCrLfCopiesOfAFileGiveTheSameGames) {
    const fs::path dir = fs::path(VELMORA_DATA) / "pgn";
    std::string crlf, lf;
    const int a = testing::ReadAll(ReadFile(dir / "London1851.pgn"), &crlf);
    const int b = testing::ReadAll(ReadFile(dir / "London1851-lf.pgn"), &lf);
    EXPECT_EQ(a, b);
    // The writer chooses the line ends itself, so differing sources must give identical bytes.
    EXPECT_EQ(crlf, lf);
    EXPECT_GT(a, 200);
}

TEST(RealFiles, NamesAndTagsPassByteForByte) {
    const fs::path dir = fs::path(VELMORA_DATA) / "pgn";
    ChessGame game;
    ASSERT_TRUE(testing::LoadText(game, ReadFile(dir / "fixture-utf8-names.pgn")).ok);
    EXPECT_EQ(game.header.white, "R\xC3\xA9ti, Rich\xC3\xA1rd");
    EXPECT_EQ(game.header.event, "Fernschach Z\xC3\xBCrich");
    const std::string written = FormatGame(game);
    EXPECT_NE(written.find("[Black \"D\xC3\xBC"
                           "ckstein, \xC5\x81ukasz\"]"),
              std::string::npos);

    // An empty line inside the tags does not end the header.
    ChessGame split;
    ASSERT_TRUE(testing::LoadText(split, ReadFile(dir / "chessbase-empty-line.pgn")).ok);
    EXPECT_EQ(split.header.white, "Stockfish 8");
    EXPECT_EQ(split.header.result, ResultBlackWins);
    EXPECT_NE(split.header.otherTags.Find("BlackFideId"), nullptr);
}

}  // namespace
}  // namespace velmora::game
