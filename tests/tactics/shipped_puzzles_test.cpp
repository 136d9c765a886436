// The shipped "Tactics.pgn" as the program reads it for training, and a
// sample of it checked again by the engine that decided it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "database/game_database.h"
#include "database/game_io.h"
#include "game/chess_game.h"
#include "puzzle.h"
#include "puzzle_pgn.h"
#include "support/temp_dir.h"

namespace velmora::tactics {
namespace {

const std::filesystem::path kShipped = std::filesystem::path(VELMORA_ASSETS) / "Tactics.pgn";

TEST(ShippedPuzzles, EveryPuzzleReadsAndStartsAtItsPositionEasiestFirst) {
    // Plain text with CR LF lines: no control byte reaches a tag.
    const std::string bytes = test_support::ReadBytes(kShipped);
    EXPECT_EQ(std::count_if(bytes.begin(), bytes.end(),
                            [](char c) {
                                const auto u = static_cast<unsigned char>(c);
                                return u < 0x20 && c != '\r' && c != '\n';
                            }),
              0);
    // The index goes beside the database: a copy keeps the assets untouched.
    test_support::TempDir dir;
    std::filesystem::copy_file(kShipped, dir / "Tactics.pgn");
    database::GameDatabase db;
    ASSERT_TRUE(db.OpenDatabase((dir / "Tactics.pgn").string()));
    ASSERT_TRUE(db.OpenStreams());
    const std::int32_t count = db.NumberOfGames();
    EXPECT_GE(count, 500);

    std::set<std::string> fens;
    int lastDifficulty = 0;
    game::ChessGame game;
    for (std::int32_t n = 1; n <= count; ++n) {
        const game::LoadResult read = database::LoadGame(db, game, n);
        ASSERT_TRUE(read.found && read.ok) << "puzzle " << n << ": " << read.error;
        ASSERT_FALSE(game.header.fen.empty()) << n;
        EXPECT_TRUE(fens.insert(game.header.fen).second) << "puzzle " << n << " repeats a position";
        const game::MoveNode& root = game.tree.Root();
        ASSERT_NE(root.firstChild, nullptr) << n;
        // The reader refuses illegal moves, so the whole line is legal; it
        // ends with the trainee's move, which training answers with the
        // question for the next puzzle.
        int mainLine = 0;
        for (const game::MoveNode* m = root.firstChild; m; m = m->firstChild) ++mainLine;
        EXPECT_EQ(mainLine % 2, 1) << n;

        const std::string* source = game.header.otherTags.Find("Source");
        ASSERT_NE(source, nullptr) << n;
        const std::string file = source->substr(0, source->find(','));
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(VELMORA_DATA) / ".." / file))
            << n << " names " << file;
        const std::string* difficulty = game.header.otherTags.Find("Difficulty");
        ASSERT_NE(difficulty, nullptr) << n;
        EXPECT_GE(std::stoi(*difficulty), lastDifficulty) << n;
        lastDifficulty = std::stoi(*difficulty);
    }
    db.CloseStreams();

    // The maker's own reading: one defence per move, variations end at once.
    std::vector<ReadPuzzle> puzzles;
    ASSERT_TRUE(ReadPuzzleFile(kShipped, puzzles));
    EXPECT_EQ(static_cast<std::int32_t>(puzzles.size()), count);
    for (const ReadPuzzle& p : puzzles) EXPECT_EQ(p.error, "") << "puzzle " << p.number;
}

// The engine and depth that decided the collection, from its first game.
struct Decider {
    std::string engine;
    int depth = 0;
};

Decider ReadDecider() {
    game::ChessGame game;
    test_support::TempDir dir;
    std::filesystem::copy_file(kShipped, dir / "Tactics.pgn");
    database::GameDatabase db;
    Decider d;
    if (!db.OpenDatabase((dir / "Tactics.pgn").string()) || !db.OpenStreams()) return d;
    if (database::LoadGame(db, game, 1).ok) {
        if (const std::string* tag = game.header.otherTags.Find("Annotator")) {
            // "Stockfish 15.1, depth 16, hash 64 MB, 1 thread"
            d.engine = tag->substr(0, tag->find(','));
            const std::size_t at = tag->find("depth ");
            if (at != std::string::npos) d.depth = std::atoi(tag->c_str() + at + 6);
        }
    }
    db.CloseStreams();
    return d;
}

TEST(ShippedPuzzles, ASampleStillPassesTheEnginesCheck) {
    const char* const stockfish = "/usr/games/stockfish";
    if (!std::filesystem::exists(stockfish)) GTEST_SKIP() << "no stockfish to check against";
    std::vector<ReadPuzzle> puzzles;
    ASSERT_TRUE(ReadPuzzleFile(kShipped, puzzles));
    ASSERT_FALSE(puzzles.empty());
    const Decider decider = ReadDecider();
    ASSERT_GT(decider.depth, 0);
    UciAnalyser engine({stockfish}, 64);
    ASSERT_TRUE(engine.Started());
    // Another version may judge close positions differently; the full check
    // (velmora-tactics-check) is for the version that made the file.
    if (engine.EngineName() != decider.engine)
        GTEST_SKIP() << engine.EngineName() << " is not " << decider.engine;
    // The easiest, a middle and the hardest puzzles.
    const std::size_t n = puzzles.size();
    for (const std::size_t i : {std::size_t{0}, std::size_t{1}, n / 2, n - 2, n - 1})
        EXPECT_EQ(CheckPuzzle(puzzles[i].puzzle, engine, decider.depth), "")
            << "puzzle " << puzzles[i].number << " (" << puzzles[i].puzzle.source.id << ")";
}

}  // namespace
}  // namespace velmora::tactics
