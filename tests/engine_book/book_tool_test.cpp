// velmora-book run as a user would: inputs it cannot read and options that
// are no numbers are refused with a message and exit status 2, never with
// an abort or an empty book.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/command.h"
#include "support/temp_dir.h"

namespace {

using velmora::test_support::RunCommand;
using velmora::test_support::ShellQuote;

// Runs the velmora-book binary through the shell and judges it by its exit status, by a phrase in
// its output and by whether an output file was left behind. Book puts the command line together
// and hands back a ToolRun; the test sends a table of refused calls through it and then one
// accepted build. That build has to come last, because the refused cases check that out.pbk does
// not exist and they share its path.
struct ToolRun {
    int status;
    std::string out;  // standard output and standard error
};

// The arguments go to the shell as they are, so callers must quote paths themselves. In dir +
// "/none.pbk" the shell joins the quoted and the plain part into one word.
ToolRun Book(const std::string& arguments) {
    const auto run = RunCommand(ShellQuote(VELMORA_BOOK_BINARY) + " " + arguments + " 2>&1");
    return {run.status, run.out};
}

TEST(BookTool, UnreadableInputsAndBadNumbersAreUsageErrors) {
    const velmora::test_support::TempDir scratch("velmora-book-tool");
    const std::string dir = ShellQuote(scratch.path());
    const std::string games = ShellQuote(std::string(VELMORA_DATA) + "/pgn/Philidor.pgn");
    const std::string out = ShellQuote(scratch.path() / "out.pbk");
    const struct {
        const char* name;
        std::string arguments;
        const char* says;
    } cases[] = {
        {"info on a directory", "info " + dir, "is a directory"},
        {"show on a directory", "show " + dir, "is a directory"},
        {"info on a missing file", "info " + dir + "/none.pbk", "No such file"},
        {"show on a missing file", "show " + dir + "/none.pbk", "No such file"},
        {"a source that is missing", "build " + out + " " + dir + "/none.pgn", "No such file"},
        {"a directory as the output", "build " + dir + " " + games, "is a directory"},
        {"plies that are no number", "build " + out + " --game-plies abc " + games, "--game-plies"},
        {"negative plies", "build " + out + " --game-plies -3 " + games, "--game-plies"},
        {"plies with text after them", "build " + out + " --game-plies 12x " + games,
         "--game-plies"},
        {"plies missing", "build " + out + " " + games + " --game-plies", "--game-plies"},
    };
    for (const auto& c : cases) {
        const ToolRun run = Book(c.arguments);
        EXPECT_EQ(run.status, 2) << c.name << ": " << run.out;
        EXPECT_NE(run.out.find(c.says), std::string::npos) << c.name << ": " << run.out;
        // A refused call must leave no file, not even an empty one.
        EXPECT_FALSE(std::filesystem::exists(scratch.path() / "out.pbk")) << c.name;
    }
    // What it takes, it still takes.
    const ToolRun good = Book("build " + out + " --game-plies 16 " + games);
    EXPECT_EQ(good.status, 0) << good.out;
    EXPECT_GT(std::filesystem::file_size(scratch.path() / "out.pbk"), 0u);
    // Reading the new file back shows that it is a usable book, not just some bytes.
    EXPECT_EQ(Book("info " + out).status, 0);
}

}  // namespace
