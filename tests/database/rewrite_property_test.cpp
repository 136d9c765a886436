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
    for (const std::string& real : test_support::PgnCorpus()) {
        for (int variant = 0; variant < 6; ++variant) {
            // The file itself, then mutations of a part of it (reading whole
            // large files again and again would take long); some with the
            // index of another version of the text planted beside it, newer.
            const std::string text =
                variant == 0
                    ? real
                    : test_support::MutatePgn(test_support::Slice(real, 12000, random), random);
            const bool stale = variant >= 4;
            const std::string label = "file of " + std::to_string(real.size()) +
                                      " bytes, variant " + std::to_string(variant) +
                                      (stale ? ", stale index" : "");
            for (int round = variant == 0 ? 2 : 0; round < 4; ++round) {
                WriteBytes(pgn, text);
                std::filesystem::remove(pgi);
                if (stale) {
                    const std::string other =
                        variant == 4 ? real : test_support::MutatePgn(text, random);
                    WriteBytes(pgi, *EncodeIndex(BuildIndexOfText(other)));
                    SetAge(pgn, 100);
                    SetAge(pgi, 10);
                }
                const std::int32_t count =
                    static_cast<std::int32_t>(testing::ReaderGames(text).size());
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
    EXPECT_GT(rewrites, 200);
}

}  // namespace
}  // namespace velmora::database
