// velmora-pgn run as a program: exit codes and messages, and its results
// against independent tools (pgn-extract, the reference perft counts).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/command.h"
#include "support/perft_suite.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The path goes into shell command lines as it stands, while file arguments pass through
// ShellQuote, so it has to be free of spaces and shell characters.
const std::string Tool = std::string(VELMORA_BINARY_DIR) + "/tools/velmora-pgn/velmora-pgn";
const fs::path DataDir = fs::path(VELMORA_DATA) / "pgn";

using ToolRun = velmora::test_support::CommandRun;
using velmora::test_support::Lines;
using velmora::test_support::RunCommand;
using velmora::test_support::ShellQuote;
using velmora::test_support::TempDir;
using velmora::test_support::WriteBytes;

// The two fixed paths are tried before the shell's own search, so a package directory outside PATH
// still counts. The result may be a full path, the bare name for the shell to resolve, or an empty
// string, on which the comparing tests skip themselves.
std::string PgnExtract() {
    for (const char* candidate : {"/usr/games/pgn-extract", "/usr/bin/pgn-extract"})
        if (fs::exists(candidate)) return candidate;
    return RunCommand("command -v pgn-extract").out.empty() ? "" : "pgn-extract";
}

std::vector<fs::path> RealFiles() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(DataDir))
        if (entry.path().extension() == ".pgn") files.push_back(entry.path());
    // A directory is walked in no particular order; sorting keeps the argument list and the order
    // of failures the same from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

// The first four FEN fields: placement, side, castling, en passant.
std::string Position(const std::string& fen) {
    std::istringstream in(fen);
    std::string a, b, c, d;
    in >> a >> b >> c >> d;
    // The two move counters of a full FEN and anything that follows the fourth field of an EPD
    // line are dropped, which makes the two formats comparable: "... w KQkq - 0 2" becomes "... w
    // KQkq -". A field that is missing comes out empty.
    return a + " " + b + " " + c + " " + d;
}

TEST(PgnTool, ExitStatusAndMessages) {
    TempDir dir;
    WriteBytes(dir / "bad.pgn",
               "[Event \"good\"]\n\n1. e4 e5 *\n\n[Event \"bad\"]\n\n1. e4 e5\n2. Ke3 *\n");
    WriteBytes(dir / "good.pgn", "[Event \"good\"]\n\n1. e4 e5 *\n");
    struct Case {
        std::string args;
        int status;
        // Looked for anywhere in the output; an empty string is found in every output, so such a
        // case tests the exit status alone.
        std::string outputPart;
    };
    // Status 1 means that the work failed on a file, 2 that the command line or position was
    // refused. A file that cannot be opened adds an error but no game, hence "1 games, 1 errors"
    // for one good and one missing file. Perft at depth 0 counts the position itself, which gives
    // 1.
    const Case cases[] = {
        {"check " + ShellQuote(dir / "good.pgn"), 0, "1 games, 0 errors"},
        {"check " + ShellQuote(dir / "bad.pgn"), 1,
         (dir / "bad.pgn").string() + ": game 2: line 8: illegal or unreadable move \"Ke3\""},
        {"check " + ShellQuote(dir / "bad.pgn") + " " + ShellQuote(dir / "good.pgn"), 1,
         "3 games, 1 errors"},
        {"check " + ShellQuote(dir / "missing.pgn"), 1, "missing.pgn: cannot open: No such file"},
        {"check " + ShellQuote(dir / "good.pgn") + " " + ShellQuote(dir / "missing.pgn"), 1,
         "1 games, 1 errors"},
        {"fen " + ShellQuote(dir / "missing.pgn") + " 2>&1", 1, "cannot open"},
        {"fen " + ShellQuote(dir / "good.pgn"), 0,
         "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2"},
        {"convert " + ShellQuote(dir / "good.pgn") + " " + ShellQuote(dir / "out.pgn"), 0, ""},
        {"convert " + ShellQuote(dir / "good.pgn") + " " + ShellQuote(dir / "good.pgn") + " 2>&1",
         2, "same file"},
        {"convert " + ShellQuote(dir / "good.pgn") + " " + ShellQuote(dir / "no/such/dir.pgn") +
             " 2>&1",
         1, "cannot create"},
        {"perft startpos 3", 0, "8902"},
        {"perft 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1' 0", 0, "1"},
        {"perft startpos x 2>&1", 2, "DEPTH"},
        {"perft '8/8/8/8/8/8/8/8 w - -' 1 2>&1", 2, "not a playable position"},
        {"", 2, ""},
        {"frobnicate 2>&1", 2, "unknown command"},
        {"convert onlyone 2>&1", 2, "usage: velmora-pgn convert IN OUT"},
        {"check 2>&1", 2, "usage"},
        {"--help", 0, "perft FEN DEPTH"},
        {"check --help", 0, "usage: velmora-pgn check"},
    };
    for (const Case& c : cases) {
        // A case that does not redirect the error stream itself has it thrown away. Its text must
        // therefore come from standard output, which is how the problems reported by check are
        // told apart from the messages of fen and convert.
        const ToolRun run = RunCommand(
            Tool + " " + c.args + (c.args.find("2>&1") == std::string::npos ? " 2>/dev/null" : ""));
        EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.out;
        EXPECT_NE(run.out.find(c.outputPart), std::string::npos) << c.args << "\n" << run.out;
    }
    // The last line of check is the summary.
    const auto lines = Lines(RunCommand(Tool + " check " + ShellQuote(dir / "bad.pgn")).out);
    // One line for the bad move and one for the summary. The size is asserted because back() on an
    // empty list is undefined.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "2 games, 1 errors");
}

TEST(PgnTool, CheckReadsEveryRealFileWithoutErrors) {
    // All files go into one call. With no files the command would be a bare check, which exits
    // with 2, so an empty data directory fails the test instead of passing it.
    std::string args;
    for (const fs::path& f : RealFiles()) {
        args += ' ';
        args += ShellQuote(f);
    }
    const ToolRun run = RunCommand(Tool + " check" + args);
    EXPECT_EQ(run.status, 0) << run.out;
    const auto lines = Lines(run.out);
    // A single line means that no problem was reported before the summary; the assertion also
    // guards the index below.
    ASSERT_EQ(lines.size(), 1u) << run.out;
    EXPECT_NE(lines[0].find(" games, 0 errors"), std::string::npos);
}

TEST(PgnTool, ConvertCheckConvertGivesTheSameBytes) {
    TempDir dir;
    for (const fs::path& file : RealFiles()) {
        SCOPED_TRACE(file.filename().string());
        // The first conversion may differ from the source file in layout. What has to hold is that
        // its result is a fixed point: read back and written again, it comes out unchanged. Both
        // names are reused for each source file.
        const fs::path once = dir / "once.pgn", twice = dir / "twice.pgn";
        ASSERT_EQ(RunCommand(Tool + " convert " + ShellQuote(file) + " " + ShellQuote(once)).status,
                  0);
        const ToolRun check = RunCommand(Tool + " check " + ShellQuote(once));
        EXPECT_EQ(check.status, 0) << check.out;
        ASSERT_EQ(
            RunCommand(Tool + " convert " + ShellQuote(once) + " " + ShellQuote(twice)).status, 0);
        // Binary mode keeps the line endings as written, so they are compared too.
        std::ifstream a(once, std::ios::binary), b(twice, std::ios::binary);
        const std::string first((std::istreambuf_iterator<char>(a)), {});
        const std::string second((std::istreambuf_iterator<char>(b)), {});
        // Two files that could not be read would both give empty strings and compare equal.
        EXPECT_FALSE(first.empty());
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing both files in full.
        EXPECT_TRUE(first == second);
    }
}

TEST(PgnTool, FinalPositionsAgreeWithPgnExtract) {
    const std::string pgnExtract = PgnExtract();
    if (pgnExtract.empty()) GTEST_SKIP() << "pgn-extract is not installed";
    for (const fs::path& file : RealFiles()) {
        SCOPED_TRACE(file.filename().string());
        // One line per game is expected. The en passant field is compared as well, so both
        // programs must fill it by the same rule: --nofauxep leaves the square out when no capture
        // is possible, as the tool does after 1. e4 e5 in the table above.
        const ToolRun ours = RunCommand(Tool + " fen " + ShellQuote(file));
        ASSERT_EQ(ours.status, 0);
        // -Wepd writes every position, a blank line after each game; the
        // last line of a block is the final position.
        const ToolRun theirs = RunCommand(pgnExtract + " -s -Wepd --nofauxep --allownullmoves " +
                                          ShellQuote(file) + " 2>/dev/null");
        std::vector<std::string> finals;
        std::string last;
        // The lines P0, P1, blank, Q0, blank give the finals P1 and Q0. A second blank line in a
        // row adds nothing, because last is already empty.
        for (const std::string& line : Lines(theirs.out)) {
            if (line.empty()) {
                if (!last.empty()) finals.push_back(Position(last));
                last.clear();
            } else {
                last = line;
            }
        }
        // Takes the last game when no blank line closes its block.
        if (!last.empty()) finals.push_back(Position(last));
        const auto ourLines = Lines(ours.out);
        // The loop indexes both lists by the same number, so unequal lengths have to stop here.
        ASSERT_EQ(ourLines.size(), finals.size());
        for (std::size_t i = 0; i < finals.size(); ++i)
            EXPECT_EQ(Position(ourLines[i]), finals[i]) << "game " << i + 1;
    }
}

TEST(PgnTool, PgnExtractReadsTheConvertedFilesAsTheOriginals) {
    const std::string pgnExtract = PgnExtract();
    if (pgnExtract.empty()) GTEST_SKIP() << "pgn-extract is not installed";
    TempDir dir;
    std::vector<fs::path> files = RealFiles();
    // pgn-extract's opening file: a comment before the first game and games
    // whose tags are all unknown to the header (ECO, Opening, Variation).
    const fs::path openings = "/usr/share/pgn-extract/eco.pgn";
    if (fs::exists(openings)) files.push_back(openings);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        // The converted file keeps its name but lies in the temporary directory, so input and
        // output stay different files, which convert insists on.
        const fs::path converted = dir / file.filename().string();
        ASSERT_EQ(
            RunCommand(Tool + " convert " + ShellQuote(file) + " " + ShellQuote(converted)).status,
            0);
        // pgn-extract's own rewriting of both files: the same games, moves,
        // comments and tags (it orders tags and lays out lines itself).
        const std::string normalise = pgnExtract + " -s -w 1000 --allownullmoves ";
        const ToolRun original = RunCommand(normalise + ShellQuote(file) + " 2>/dev/null");
        const ToolRun ours = RunCommand(normalise + ShellQuote(converted) + " 2>/dev/null");
        // If pgn-extract failed on both files, the two empty outputs would be equal.
        EXPECT_FALSE(original.out.empty());
        EXPECT_EQ(ours.out, original.out);
        // The games are discarded and the report on the error stream is kept; its last line is the
        // one compared.
        const ToolRun count = RunCommand(pgnExtract + " --allownullmoves -o /dev/null " +
                                         ShellQuote(converted) + " 2>&1 | tail -1");
        const ToolRun originalCount = RunCommand(pgnExtract + " --allownullmoves -o /dev/null " +
                                                 ShellQuote(file) + " 2>&1 | tail -1");
        EXPECT_EQ(count.out, originalCount.out);
        // Two identical error messages would also pass the comparison above, so the line must
        // really be the count.
        EXPECT_NE(count.out.find("matched out of"), std::string::npos) << count.out;
    }
}

TEST(PgnTool, PerftAgreesWithTheReferenceCounts) {
    const auto suite = velmora::test_support::ReadPerftSuite();
    ASSERT_FALSE(suite.empty());
    int checked = 0;
    for (const auto& line : suite) {
        // Depths start at 1 and the list at 0: the count for depth 3 is counts[2].
        for (size_t d = 1; d <= line.counts.size(); ++d) {
            const uint64_t count = line.counts[d - 1];
            if (count > 1000000) break;  // deeper counts belong to the rules' own tests
            const ToolRun run = RunCommand(Tool + " perft '" + line.fen + "' " + std::to_string(d));
            EXPECT_EQ(run.status, 0);
            // The whole output is compared, so the command may print nothing but the number and a
            // line feed.
            EXPECT_EQ(run.out, std::to_string(count) + "\n") << line.fen << " depth " << d;
            ++checked;
        }
    }
    // Guards against a suite that has shrunk, or whose counts nearly all exceed the limit, passing
    // with hardly any comparison made.
    EXPECT_GE(checked, 15);
}

}  // namespace
