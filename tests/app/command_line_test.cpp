/*
 * Checks how a list of program arguments becomes a CommandLine, and how one argument becomes the
 * path of a database. Mistakes come back as text in the error field, so a good parse is known by
 * an empty error.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace velmora::app {
namespace {

TEST(CommandLineTest, OptionsAndOnePath) {
    // The path stands between options here, and /tmp/d has to be used up as the value of
    // --data-dir rather than counted as a second path.
    const CommandLine line =
        ParseCommandLine({"--data-dir", "/tmp/d", "games.pgn", "--version", "-h"});
    EXPECT_EQ(line.database, "games.pgn");
    ASSERT_TRUE(line.dataDirectory);
    EXPECT_EQ(*line.dataDirectory, "/tmp/d");
    EXPECT_TRUE(line.version);
    EXPECT_TRUE(line.help);
    EXPECT_TRUE(line.error.empty());

    EXPECT_EQ(*ParseCommandLine({"--data-dir=/x"}).dataDirectory, "/x");
    // After "--" a name that starts with a dash is a path.
    EXPECT_EQ(ParseCommandLine({"--", "-odd.pgn"}).database, "-odd.pgn");
}

TEST(CommandLineTest, MistakesAreReported) {
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"--data-dir"}, {"--data-dir="}, {"--colour"}, {"a.pgn", "b.pgn"}}) {
        EXPECT_FALSE(ParseCommandLine(arguments).error.empty()) << arguments.front();
    }
}

TEST(CommandLineTest, DatabaseFromArgument) {
    struct Case {
        const char* argument;
        const char* database;
    };
    // Quotes around the argument are dropped and a .pgi ending becomes .pgn, so "a b.pgi" in
    // quotes gives a b.pgn. Endings are compared with case: games.PGN gives an empty result, as
    // any other ending does here.
    for (const Case& c : {Case{"games.pgn", "games.pgn"}, Case{"\"games.pgn\"", "games.pgn"},
                          Case{"/d/games.pgi", "/d/games.pgn"}, Case{"\"a b.pgi\"", "a b.pgn"},
                          Case{"notes.txt", ""}, Case{"games.PGN", ""}, Case{"", ""}}) {
        EXPECT_EQ(DatabaseFromArgument(c.argument), c.database) << c.argument;
    }
}

}  // namespace
}  // namespace velmora::app
