// velmora-pgn run as a program: exit codes and messages, and its results
// against independent tools (pgn-extract, the reference perft counts).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

const std::string Tool = std::string(VELMORA_BINARY_DIR) + "/tools/velmora-pgn/velmora-pgn";
const fs::path DataDir = fs::path(VELMORA_SHARED_DATA) / "pgn";

struct ToolRun {
    int status = -1;
    std::string out;
};

ToolRun Execute(const std::string& command) {
    ToolRun run;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.out.append(buffer, n);
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

std::string Quote(const fs::path& p) {
    std::string quoted = "'";
    quoted += p.string();
    quoted += '\'';
    return quoted;
}

std::string PgnExtract() {
    for (const char* candidate : {"/usr/games/pgn-extract", "/usr/bin/pgn-extract"})
        if (fs::exists(candidate)) return candidate;
    return Execute("command -v pgn-extract").out.empty() ? "" : "pgn-extract";
}

std::vector<fs::path> RealFiles() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(DataDir))
        if (entry.path().extension() == ".pgn") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The first four FEN fields: placement, side, castling, en passant.
std::string Position(const std::string& fen) {
    std::istringstream in(fen);
    std::string a, b, c, d;
    in >> a >> b >> c >> d;
    return a + " " + b + " " + c + " " + d;
}

class TempDir {
  public:
    TempDir() {
        path_ = fs::temp_directory_path() / ("velmora-pgn-test-" + std::to_string(getpid()));
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    fs::path operator/(const std::string& name) const { return path_ / name; }

  private:
    fs::path path_;
};

void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(PgnTool, ExitStatusAndMessages) {
    TempDir dir;
    WriteFile(dir / "bad.pgn",
              "[Event \"good\"]\n\n1. e4 e5 *\n\n[Event \"bad\"]\n\n1. e4 e5\n2. Ke3 *\n");
    WriteFile(dir / "good.pgn", "[Event \"good\"]\n\n1. e4 e5 *\n");
    struct Case {
        std::string args;
        int status;
        std::string outputPart;
    };
    const Case cases[] = {
        {"check " + Quote(dir / "good.pgn"), 0, "1 games, 0 errors"},
        {"check " + Quote(dir / "bad.pgn"), 1,
         (dir / "bad.pgn").string() + ": game 2: line 8: illegal or unreadable move \"Ke3\""},
        {"check " + Quote(dir / "bad.pgn") + " " + Quote(dir / "good.pgn"), 1, "3 games, 1 errors"},
        {"check " + Quote(dir / "missing.pgn"), 1, "missing.pgn: cannot open: No such file"},
        {"check " + Quote(dir / "good.pgn") + " " + Quote(dir / "missing.pgn"), 1,
         "1 games, 1 errors"},
        {"fen " + Quote(dir / "missing.pgn") + " 2>&1", 1, "cannot open"},
        {"fen " + Quote(dir / "good.pgn"), 0,
         "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2"},
        {"convert " + Quote(dir / "good.pgn") + " " + Quote(dir / "out.pgn"), 0, ""},
        {"convert " + Quote(dir / "good.pgn") + " " + Quote(dir / "good.pgn") + " 2>&1", 2,
         "same file"},
        {"convert " + Quote(dir / "good.pgn") + " " + Quote(dir / "no/such/dir.pgn") + " 2>&1", 1,
         "cannot create"},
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
        const ToolRun run = Execute(
            Tool + " " + c.args + (c.args.find("2>&1") == std::string::npos ? " 2>/dev/null" : ""));
        EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.out;
        EXPECT_NE(run.out.find(c.outputPart), std::string::npos) << c.args << "\n" << run.out;
    }
    // The last line of check is the summary.
    const auto lines = Lines(Execute(Tool + " check " + Quote(dir / "bad.pgn")).out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "2 games, 1 errors");
}

TEST(PgnTool, CheckReadsEveryRealFileWithoutErrors) {
    std::string args;
    for (const fs::path& f : RealFiles()) {
        args += ' ';
        args += Quote(f);
    }
    const ToolRun run = Execute(Tool + " check" + args);
    EXPECT_EQ(run.status, 0) << run.out;
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 1u) << run.out;
    EXPECT_NE(lines[0].find(" games, 0 errors"), std::string::npos);
}

TEST(PgnTool, ConvertCheckConvertGivesTheSameBytes) {
    TempDir dir;
    for (const fs::path& file : RealFiles()) {
        SCOPED_TRACE(file.filename().string());
        const fs::path once = dir / "once.pgn", twice = dir / "twice.pgn";
        ASSERT_EQ(Execute(Tool + " convert " + Quote(file) + " " + Quote(once)).status, 0);
        const ToolRun check = Execute(Tool + " check " + Quote(once));
        EXPECT_EQ(check.status, 0) << check.out;
        ASSERT_EQ(Execute(Tool + " convert " + Quote(once) + " " + Quote(twice)).status, 0);
        std::ifstream a(once, std::ios::binary), b(twice, std::ios::binary);
        const std::string first((std::istreambuf_iterator<char>(a)), {});
        const std::string second((std::istreambuf_iterator<char>(b)), {});
        EXPECT_FALSE(first.empty());
        EXPECT_TRUE(first == second);
    }
}

TEST(PgnTool, FinalPositionsAgreeWithPgnExtract) {
    const std::string pgnExtract = PgnExtract();
    if (pgnExtract.empty()) GTEST_SKIP() << "pgn-extract is not installed";
    for (const fs::path& file : RealFiles()) {
        SCOPED_TRACE(file.filename().string());
        const ToolRun ours = Execute(Tool + " fen " + Quote(file));
        ASSERT_EQ(ours.status, 0);
        // -Wepd writes every position, a blank line after each game; the
        // last line of a block is the final position.
        const ToolRun theirs = Execute(pgnExtract + " -s -Wepd --nofauxep --allownullmoves " +
                                       Quote(file) + " 2>/dev/null");
        std::vector<std::string> finals;
        std::string last;
        for (const std::string& line : Lines(theirs.out)) {
            if (line.empty()) {
                if (!last.empty()) finals.push_back(Position(last));
                last.clear();
            } else {
                last = line;
            }
        }
        if (!last.empty()) finals.push_back(Position(last));
        const auto ourLines = Lines(ours.out);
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
        const fs::path converted = dir / file.filename().string();
        ASSERT_EQ(Execute(Tool + " convert " + Quote(file) + " " + Quote(converted)).status, 0);
        // pgn-extract's own rewriting of both files: the same games, moves,
        // comments and tags (it orders tags and lays out lines itself).
        const std::string normalise = pgnExtract + " -s -w 1000 --allownullmoves ";
        const ToolRun original = Execute(normalise + Quote(file) + " 2>/dev/null");
        const ToolRun ours = Execute(normalise + Quote(converted) + " 2>/dev/null");
        EXPECT_FALSE(original.out.empty());
        EXPECT_EQ(ours.out, original.out);
        const ToolRun count = Execute(pgnExtract + " --allownullmoves -o /dev/null " +
                                      Quote(converted) + " 2>&1 | tail -1");
        const ToolRun originalCount = Execute(pgnExtract + " --allownullmoves -o /dev/null " +
                                              Quote(file) + " 2>&1 | tail -1");
        EXPECT_EQ(count.out, originalCount.out);
        EXPECT_NE(count.out.find("matched out of"), std::string::npos) << count.out;
    }
}

TEST(PgnTool, PerftAgreesWithTheReferenceCounts) {
    std::ifstream in(fs::path(VELMORA_SHARED_DATA) / "perft.epd");
    ASSERT_TRUE(in);
    int checked = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const std::string fen = line.substr(0, line.find(';'));
        std::istringstream fields(line.substr(line.find(';')));
        for (std::string depthField, count; fields >> depthField >> count;) {
            const int depth = std::stoi(depthField.substr(2));
            if (std::stoull(count) > 1000000)
                break;  // deeper counts belong to the rules' own tests
            const ToolRun run = Execute(Tool + " perft '" + fen + "' " + std::to_string(depth));
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.out, count + "\n") << fen << " depth " << depth;
            ++checked;
        }
    }
    EXPECT_GE(checked, 15);
}

}  // namespace
