// The PGN reader on mutated real files: it never crashes or hangs (the suite
// runs under the sanitizers too), and every game it reads without a problem
// is written and read back to the same text.
#include <gtest/gtest.h>

#include "game/chess_game.h"
#include "game/pgn_line_reader.h"
#include "game/pgn_reader.h"
#include "game/pgn_writer.h"
#include "support/fuzz.h"

namespace velmora::game {
namespace {

TEST(Fuzz, PgnReaderReadsBackWhatItWrites) {
    test_support::FuzzRun run("pgn-reader", 1000);
    ChessGame game, again;
    while (run.Next()) {
        const std::string input = test_support::PgnFuzzInput(run);
        PgnLineReader in(input);
        std::size_t games = 0;
        for (;;) {
            const LoadResult r = LoadGame(game, in);
            if (!r.found) break;
            ASSERT_LE(++games, input.size()) << "more games than bytes";
            ASSERT_LE(r.gameOffset, input.size());
            if (!r.ok) continue;
            const std::string written = FormatGame(game);
            PgnLineReader back(written);
            const LoadResult reread = LoadGame(again, back);
            ASSERT_TRUE(reread.found && reread.ok) << reread.error << "\n" << written;
            ASSERT_EQ(FormatGame(again), written) << "from:\n" << input;
            ASSERT_FALSE(LoadGame(again, back).found) << "one game written, two read:\n" << written;
        }
    }
}

}  // namespace
}  // namespace velmora::game
