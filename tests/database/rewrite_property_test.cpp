// Delete and replace on the real files of the test data and on mutations of
// them, with and without an index that no longer fits: every game that was
// not the target reads back byte for byte, or the rewrite was refused and
// the file is unchanged.
#include "rewrite_property.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "database/game_index.h"
#include "support/fuzz.h"

namespace velmora::database {
namespace {

using testing::ExpectRewriteKeepsTheOtherGames;
using testing::ReadBytes;
using testing::SetAge;
using testing::TempDir;
using testing::WriteBytes;

const std::string Replacement =
    "[Event \"New\"]\n[White \"Replaced\"]\n[Black \"Game\"]\n[Result \"*\"]\n\n1. f4 e5 *\n";

TEST(RewriteProperty, RealFilesAndTheirMutationsKeepEveryOtherGame) {
    std::mt19937_64 random(1851);
    TempDir dir;
    const std::string pgn = dir.File("db.pgn");
    const std::string pgi = dir.File("db.pgi");
    int rewrites = 0;
    const std::vector<std::string>& corpus = test_support::PgnCorpus();
    for (std::size_t file = 0; file < corpus.size(); ++file) {
        const std::string& real = corpus[file];
        for (int variant = 0; variant < 6; ++variant) {
            // The file itself, then mutations of a part of it (reading whole
            // large files again and again would take long); some with the
            // index of another version of the text planted beside it, newer.
            const std::string text =
                variant == 0
                    ? real
                    : test_support::MutatePgn(test_support::Slice(real, 8000, random), random);
            const bool stale = variant >= 4;
            const std::string label = "file of " + std::to_string(real.size()) +
                                      " bytes, variant " + std::to_string(variant) +
                                      (stale ? ", stale index" : "");
            // A whole file once (deleting or replacing a random game), a part
            // of it four times.
            const int first = variant == 0 ? 2 + static_cast<int>(file % 2) : 0;
            const int last = variant == 0 ? first : 3;
            for (int round = first; round <= last; ++round) {
                WriteBytes(pgn, text);
                std::filesystem::remove(pgi);
                if (stale) {
                    const std::string other =
                        variant == 4 ? real : test_support::MutatePgn(text, random);
                    WriteBytes(pgi, *EncodeIndex(BuildIndexOfText(other)));
                    SetAge(pgn, 100);
                    SetAge(pgi, 10);
                }
                // As the reader counts them (the scanner follows its rule).
                const auto count = static_cast<std::int32_t>(BuildIndexOfText(text).GameCount());
                const std::int32_t n =
                    round == 0   ? 1
                    : round == 1 ? count
                                 : 1 + static_cast<std::int32_t>(random() % std::max(count, 1));
                const bool replace = round == 3;
                ExpectRewriteKeepsTheOtherGames(
                    pgn, n, replace ? std::optional<std::string>(Replacement) : std::nullopt,
                    label + (replace ? ", replace " : ", delete ") + std::to_string(n));
                ++rewrites;
                if (HasFailure()) return;
            }
        }
    }
    EXPECT_GT(rewrites, 180);
}

}  // namespace
}  // namespace velmora::database
