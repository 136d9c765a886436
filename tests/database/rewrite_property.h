// The property every delete and replace must keep, whatever the file and
// whatever index lies beside it: every game the reader finds, except the one
// the user meant, reads back byte for byte afterwards; or the rewrite is
// refused and the file is unchanged.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "database/game_database.h"
#include "database_test_support.h"
#include "game/chess_game.h"
#include "game/pgn_line_reader.h"
#include "game/pgn_reader.h"
#include "game/pgn_writer.h"

namespace velmora::database::testing {

// A game's bytes without the blank lines and line ends that end it (a
// rewrite may move a separating empty line from one game to the next).
inline std::string WithoutTrailingBlanks(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                             text.back() == '\t'))
        text.pop_back();
    return text;
}

// The games as the reader finds them reading the whole text front to back,
// and where each begins.
inline std::vector<std::string> ReaderGames(const std::string& bytes,
                                            std::vector<std::uint64_t>* offsets = nullptr) {
    game::ChessGame game;
    game::PgnLineReader in(bytes);
    std::vector<std::uint64_t> starts;
    for (;;) {
        const game::LoadResult r = game::LoadGame(game, in);
        if (!r.found) break;
        starts.push_back(r.gameOffset);
    }
    std::vector<std::string> games;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::uint64_t end = i + 1 < starts.size() ? starts[i + 1] : bytes.size();
        games.push_back(WithoutTrailingBlanks(bytes.substr(starts[i], end - starts[i])));
    }
    if (offsets) *offsets = starts;
    return games;
}

// Deletes (no replacement) or replaces game n of the database at `path` the
// way the program does, and checks the property. `label` names the case.
inline void ExpectRewriteKeepsTheOtherGames(const std::string& path, std::int32_t n,
                                            const std::optional<std::string>& replacement,
                                            const std::string& label) {
    const std::string before = ReadBytes(path);
    std::vector<std::uint64_t> starts;
    const std::vector<std::string> games = ReaderGames(before, &starts);
    static UnsyncedFileOps ops;
    GameDatabase db(ops);
    if (!db.OpenDatabase(path)) return;
    if (n > db.NumberOfGames()) n = db.NumberOfGames();
    if (n < 1) return;
    // What the user sees as game n before the rewrite, and where.
    const std::string target = WithoutTrailingBlanks(db.GameText(n).value_or(""));
    const std::uint64_t targetOffset = db.Index().offsets[static_cast<std::size_t>(n - 1)];
    const bool done = db.RewriteDatabase(n, replacement);
    const std::string after = ReadBytes(path);
    if (!done) {
        EXPECT_EQ(after, before) << label << ": refused, yet the file changed";
        return;
    }
    const std::vector<std::string> now = ReaderGames(after);
    std::size_t at = 0;
    while (at < starts.size() && starts[at] != targetOffset) ++at;
    ASSERT_LT(at, games.size()) << label << ": game " << n << " was not a game of the file";
    ASSERT_EQ(games[at], target) << label << ": game " << n << " had other bytes than shown";
    std::vector<std::string> expected = games;
    if (replacement) {
        ASSERT_EQ(now.size(), games.size()) << label;
        game::ChessGame read, wanted;
        game::PgnLineReader newGame(now[at]), given(*replacement);
        game::LoadGame(read, newGame);
        game::LoadGame(wanted, given);
        EXPECT_EQ(game::FormatGame(read), game::FormatGame(wanted)) << label;
        expected[at] = now[at];
    } else {
        expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(at));
    }
    EXPECT_EQ(now, expected) << label << ": game " << n << " (the file's game " << at + 1
                             << ") was to go, and only that one";
}

}  // namespace velmora::database::testing
