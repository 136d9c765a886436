// velmora-play run as a program: short whole games at a blitz and an
// average-time level, the controller against itself and against Debian's
// stockfish, with pgn-extract checking every move of the games written.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "support/command.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using velmora::test_support::RunCommand;
using velmora::test_support::ShellQuote;
using velmora::test_support::TempDir;

const std::string Tool = std::string(VELMORA_BINARY_DIR) + "/tools/velmora-play/velmora-play";

// Returns the first candidate that exists, or an empty string, which callers test to skip what
// needs the program.
std::string Program(std::initializer_list<const char*> candidates) {
    for (const char* candidate : candidates)
        if (fs::exists(candidate)) return candidate;
    return {};
}

// Finds the first `name` followed by a blank and digits in the tool's output. A missing figure
// gives -1, so a check for 0 fails instead of passing on output that never reported it. The name
// goes into the pattern unescaped and must hold no regex characters.
int Figure(const std::string& out, const std::string& name) {
    std::smatch m;
    if (!std::regex_search(out, m, std::regex(name + " (\\d+)"))) return -1;
    return std::stoi(m[1]);
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    // The search resumes one character on, not after the match, so overlapping matches would count
    // too; the strings searched for here cannot overlap themselves.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

struct MatchCase {
    // Becomes the suffix of the test name, so it may hold only letters, digits and underscores.
    const char* name;
    const char* level;
    int games;
    // Counted in half moves: 24 plies are 12 moves by each side.
    int maxPlies;
    bool againstStockfish;
};

class PlayToolTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(PlayToolTest, WholeGamesWithoutAnIllegalMoveStallOrTimeLoss) {
    const MatchCase& c = GetParam();
    const std::string stockfish = Program({"/usr/games/stockfish", "/usr/bin/stockfish"});
    if (c.againstStockfish && stockfish.empty()) GTEST_SKIP() << "stockfish is not installed";
    TempDir dir("velmora-play-test");
    const fs::path pgn = dir / "games.pgn";
    // Levels contain quote characters, such as 1' for the blitz case, which the shell would take
    // as the start of a string without ShellQuote.
    std::string command = Tool + " --level " + ShellQuote(c.level) + " --games " +
                          std::to_string(c.games) + " --max-plies " + std::to_string(c.maxPlies) +
                          " --pgn " + ShellQuote(pgn);
    if (c.againstStockfish)
        command += " --opponent " + ShellQuote(stockfish) +
                   " --option UCI_LimitStrength=true --option UCI_Elo=1350 --option Threads=1"
                   " --option Hash=16";
    const auto run = RunCommand(command);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(Figure(run.out, "games"), c.games) << run.out;
    EXPECT_EQ(Figure(run.out, "illegal engine moves"), 0) << run.out;
    EXPECT_EQ(Figure(run.out, "stalls"), 0) << run.out;
    EXPECT_EQ(Figure(run.out, "engine time losses"), 0) << run.out;
    EXPECT_EQ(Figure(run.out, "disagreeing"), 0) << run.out;
    // Must be above zero, so a run that checked no level calls at all fails here.
    EXPECT_GT(Figure(run.out, "level calls checked"), 0) << run.out;

    // Every move replayed by an independent reader; games called mate are mate.
    const std::string extract = Program({"/usr/games/pgn-extract", "/usr/bin/pgn-extract"});
    // Without pgn-extract the test ends here and rests on the tool's own figures.
    if (extract.empty()) return;
    const fs::path replayed = dir / "replayed.pgn";
    // pgn-extract's messages are searched below, so stderr is joined to the captured output.
    const auto check =
        RunCommand(extract + " -s -o " + ShellQuote(replayed) + " " + ShellQuote(pgn) + " 2>&1");
    EXPECT_EQ(check.out.find("Failed to make move"), std::string::npos) << check.out;
    // Each game written has one Event tag. The blank after the name keeps EventDate from being
    // counted.
    EXPECT_EQ(Count(velmora::test_support::ReadBytes(replayed), "[Event "), c.games);
    const int mates = Count(run.out, "(ResMate)");
    const fs::path mated = dir / "mated.pgn";
    // -M keeps only games that end in checkmate, so their number must equal the mates the tool
    // reported.
    RunCommand(extract + " -s -M -o " + ShellQuote(mated) + " " + ShellQuote(pgn));
    EXPECT_EQ(Count(velmora::test_support::ReadBytes(mated), "[Event "), mates);
}

INSTANTIATE_TEST_SUITE_P(Matches, PlayToolTest,
                         ::testing::Values(MatchCase{"BlitzSelfPlay", "1'", 1, 24, false},
                                           MatchCase{"AverageTimeSelfPlay", "1\"", 1, 16, false},
                                           MatchCase{"AverageTimeAgainstStockfishWithPondering",
                                                     "1\"", 2, 16, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
