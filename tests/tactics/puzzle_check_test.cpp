// Building and checking puzzles against a scripted engine, and puzzles as
// games of a PGN file.
#include <gtest/gtest.h>

#include <map>

#include "puzzle.h"
#include "puzzle_pgn.h"
#include "support/temp_dir.h"

namespace velmora::tactics {
namespace {

// An engine that answers from a script: the lines for the moves played
// from the start position, cut to the number of lines asked for.
class ScriptedEngine final : public Analyser {
  public:
    SearchResult Search(const SearchQuestion& q) override {
        ++searches;
        // Each move is followed by a space, the last one too: a1a2 and e8d7 give "a1a2 e8d7 ", and
        // no moves give "". Script keys must be written the same way or they are not found.
        std::string key;
        for (const std::string& m : q.moves) key += m + " ";
        SearchResult r;
        const auto found = script.find(key);
        // A line missing from the script returns without ok set, which is how the "no engine" case
        // gets its missing answer.
        if (found == script.end()) return r;
        r.ok = true;
        for (int i = 0; i < q.lines && i < static_cast<int>(found->second.size()); ++i)
            r.lines.push_back(found->second[static_cast<std::size_t>(i)]);
        // From depth 4 on this reads lines[0], so a scripted entry needs at least one move and the
        // question must ask for at least one line.
        for (int d = 1; d <= q.depth; ++d) {
            // The best move shows from depth 4 on.
            r.bestByDepth.push_back(d < 4 ? "g1h1" : r.lines[0].move);
            r.nodesByDepth.push_back(static_cast<std::uint64_t>(d) * 1000);
        }
        return r;
    }

    // Moves are listed best first, since Search() cuts the list from the end and takes the first
    // as best.
    std::map<std::string, std::vector<PvLine>> script;
    int searches = 0;
};

// A centipawn score: the false marks it as not being a mate.
PvLine Cp(const char* move, int value) {
    return {move, {false, value}};
}

// White wins the rook: 1. Ra8+ Kd7 2. Ra7+ (the rook checks along the file).
const char* const kFen = "4k3/8/8/8/8/8/r7/R5K1 w - - 0 1";

class PuzzleCheck : public ::testing::Test {
  protected:
    // Scores are from the side to move, so Black's reply has -600 where White had 600. At the
    // first move 600 stands far above -400, leaving one right move; at the second, 700 and 680 lie
    // close together and 200 far behind, leaving two.
    PuzzleCheck() {
        engine.script[""] = {Cp("a1a2", 600), Cp("g1f1", -400), Cp("g1h1", -410)};
        engine.script["a1a2 "] = {Cp("e8d7", -600)};
        engine.script["a1a2 e8d7 "] = {Cp("a2a7", 700), Cp("a2a3", 680), Cp("a2h2", 200)};
    }
    // A step pairs the accepted moves with the defender's reply. The last reply is empty because
    // the puzzle ends on the trainee's move. A fresh copy is returned, so tests can change it
    // freely.
    Puzzle Make() const {
        Puzzle p;
        p.fen = kFen;
        p.steps = {{{"a1a2"}, "e8d7"}, {{"a2a7", "a2a3"}, ""}};
        return p;
    }
    ScriptedEngine engine;
};

TEST_F(PuzzleCheck, APuzzleAsTheEngineSeesItPasses) {
    // An empty string means that no fault was found.
    EXPECT_EQ(CheckPuzzle(Make(), engine, 16), "");
}

TEST_F(PuzzleCheck, EachFaultIsNamed) {
    struct Case {
        const char* what;
        void (*change)(Puzzle&, ScriptedEngine&);
        const char* error;
    };
    // Each case spoils one thing in an otherwise passing puzzle or script, so the message expected
    // is that of this fault alone. The lambdas capture nothing, which lets them convert to plain
    // function pointers.
    const Case cases[] = {
        {"illegal", [](Puzzle& p, ScriptedEngine&) { p.steps[0].right = {"a1a8"}; },
         "move 1: a1a8 is not legal"},
        {"another best",
         [](Puzzle& p, ScriptedEngine&) {
             // The count of two still fits the script, but a2h2 scores 200 and is not one of the
             // two moves on top.
             p.steps[1].right = {"a2a7", "a2h2"};
         },
         "move 2: the engine prefers a2a7"},
        {"a right move missing", [](Puzzle& p, ScriptedEngine&) { p.steps[1].right = {"a2a7"}; },
         "move 2: not clearly ahead of the other moves"},
        {"engine prefers", [](Puzzle&, ScriptedEngine& e) { e.script[""][0] = Cp("g1f2", 600); },
         "move 1: the engine prefers g1f2"},
        {"no win",
         [](Puzzle&, ScriptedEngine& e) {
             // The gap of 520 to the next move is still clear; it is the 120 itself that is too
             // low to count as winning.
             e.script[""] = {Cp("a1a2", 120), Cp("g1f1", -400), Cp("g1h1", -410)};
         },
         "move 1: does not win"},
        {"bad reply", [](Puzzle& p, ScriptedEngine&) { p.steps[0].reply = "e8e6"; },
         "move 1: the reply e8e6 is not legal"},
        {"reply at the end", [](Puzzle& p, ScriptedEngine&) { p.steps[1].reply = "d7d6"; },
         "move 2: a reply after the trainee's last move"},
        {"no engine", [](Puzzle&, ScriptedEngine& e) { e.script.clear(); },
         "move 1: the engine gave no answer"},
    };
    for (const Case& c : cases) {
        Puzzle p = Make();
        // The engine is copied as well, so a script changed or cleared by one case does not reach
        // the next.
        ScriptedEngine e = engine;
        c.change(p, e);
        EXPECT_EQ(CheckPuzzle(p, e, 16), c.error) << c.what;
    }
}

TEST_F(PuzzleCheck, MatesAreDecidedByTheRulesAlone) {
    Puzzle p;
    p.fen = "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1";
    // Ra8 is mate on the back rank, with the king shut in by its own pawns. The search counter
    // staying at 0 proves that the engine was not consulted.
    p.steps = {{{"a1a8"}, ""}};
    EXPECT_EQ(CheckPuzzle(p, engine, 16), "");
    EXPECT_EQ(engine.searches, 0);
    // a1a7 is legal but does not mate, so the accepted moves no longer match the mating ones.
    p.steps[0].right = {"a1a8", "a1a7"};
    EXPECT_EQ(CheckPuzzle(p, engine, 16), "move 1: not exactly the mating moves");
}

TEST_F(PuzzleCheck, BuildFollowsTheEngineWhileTheTraineeIsForced) {
    // After 2. Ra7+ the trainee has no clearly best move: the line ends there.
    engine.script["a1a2 e8d7 a2a7 d7c6 "] = {Cp("a7a6", 700), Cp("a7a5", 690)};
    // The defender does have an answer here, yet the trainee's next moves score 700 and 690, only
    // 10 apart. The puzzle therefore stops after two steps, and the second step's reply is
    // expected to be empty.
    engine.script["a1a2 e8d7 a2a7 "] = {Cp("d7c6", -700)};
    SourcePosition source;
    source.fen = kFen;
    source.id = "test";
    const std::optional<Puzzle> built = BuildPuzzle(source, engine, BuildSettings{});
    ASSERT_TRUE(built);
    ASSERT_EQ(built->steps.size(), 2u);
    EXPECT_EQ(built->steps[0].right, std::vector<std::string>{"a1a2"});
    EXPECT_EQ(built->steps[0].reply, "e8d7");
    EXPECT_EQ(built->steps[1].right, (std::vector<std::string>{"a2a7", "a2a3"}));
    EXPECT_EQ(built->steps[1].reply, "");
    // The scripted engine shows g1h1 at depths 1 to 3 and a1a2 from depth 4, so 4 is the first
    // depth with the right move.
    EXPECT_EQ(built->findDepth, 4);
    EXPECT_EQ(built->difficulty, Difficulty(4, 2));
    EXPECT_EQ(CheckPuzzle(*built, engine, 16), "");

    // A recapture of the piece just taken is no puzzle.
    source.lastMoveCaptured = true;
    // The solution's first move, a1a2, takes on this same square, which makes it a recapture. The
    // script is unchanged, so only the source's last move can turn the result into no puzzle.
    source.lastMoveTo = 0x10;  // a2
    EXPECT_FALSE(BuildPuzzle(source, engine, BuildSettings{}));
}

TEST_F(PuzzleCheck, PuzzlesRoundTripThroughTheirPgnFile) {
    Puzzle p = Make();
    p.source.source = "data/epd/test.epd";
    p.source.id = "T.001";
    p.difficulty = 7;
    const std::string text = FormatPuzzle(p, 1, "Engine, depth 16");
    EXPECT_NE(text.find("[FEN \"4k3/8/8/8/8/8/r7/R5K1 w - - 0 1\"]"), std::string::npos);
    EXPECT_NE(text.find("[SetUp \"1\"]"), std::string::npos);
    EXPECT_NE(text.find("[Source \"data/epd/test.epd, T.001\"]"), std::string::npos);
    // The first accepted move is written as the main line and the other as a variation, so their
    // order in the step matters.
    EXPECT_NE(text.find("1.Rxa2 Kd7 2.Ra7+ (2.Ra3"), std::string::npos) << text;

    test_support::TempDir dir;
    // The same game twice, with an empty line between, also checks that the reader separates
    // games.
    test_support::WriteBytes(dir / "p.pgn", text + "\r\n" + text);
    std::vector<ReadPuzzle> read;
    ASSERT_TRUE(ReadPuzzleFile(dir / "p.pgn", read));
    ASSERT_EQ(read.size(), 2u);
    for (const ReadPuzzle& r : read) {
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.puzzle.fen, kFen);
        EXPECT_EQ(r.puzzle.difficulty, 7);
        ASSERT_EQ(r.puzzle.steps.size(), 2u);
        EXPECT_EQ(r.puzzle.steps[0].right, std::vector<std::string>{"a1a2"});
        EXPECT_EQ(r.puzzle.steps[0].reply, "e8d7");
        EXPECT_EQ(r.puzzle.steps[1].right, (std::vector<std::string>{"a2a7", "a2a3"}));
        // Running the engine check on what was read shows that the moves survived in a usable
        // form, not just as equal text.
        EXPECT_EQ(CheckPuzzle(r.puzzle, engine, 16), "");
    }

    // Two defences are no puzzle.
    test_support::WriteBytes(dir / "bad.pgn",
                             "[SetUp \"1\"]\r\n[FEN \"" + std::string(kFen) +
                                 "\"]\r\n\r\n1. Rxa2 Kd7 (1... Kf7) 2. Ra7+ *\r\n");
    read.clear();
    // The read itself succeeds: a faulty game is still listed and carries its own error.
    ASSERT_TRUE(ReadPuzzleFile(dir / "bad.pgn", read));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].error, "the defender has more than one reply");
}

TEST(SourcePositions, EpdIdsAndCountersAreReadCleanly) {
    test_support::TempDir dir;
    // The NUL is appended as a character because a string built from a literal would stop at it.
    // The middle line is no position, so two entries are expected from three lines.
    test_support::WriteBytes(dir / "s.epd",
                             std::string("4k3/8/8/8/8/8/8/R5K1 w - - bm Ra8+; id \"T.1\";\r\n"
                                         "not a position\r\n"
                                         "4k3/8/8/8/8/8/8/R5K1 b - - id T.2") +
                                 '\0' + "\n");
    std::vector<SourcePosition> read;
    ASSERT_TRUE(ReadEpdPositions(dir / "s.epd", "s.epd", read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].id, "T.1");
    // EPD has no move counters, so "0 1" completes the FEN, and the bm operation is not part of
    // it.
    EXPECT_EQ(read[0].fen, "4k3/8/8/8/8/8/8/R5K1 w - - 0 1");
    EXPECT_EQ(read[1].id, "T.2");  // the NUL the file ends the id with is gone
    EXPECT_EQ(read[1].source, "s.epd");
    EXPECT_FALSE(ReadEpdPositions(dir / "missing.epd", "missing.epd", read));
}

}  // namespace
}  // namespace velmora::tactics
