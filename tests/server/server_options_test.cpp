// The command line of velmora-server and of its import: what each form
// needs, and the refusals a mistake gets.
#include "server_options.h"

#include <gtest/gtest.h>

namespace velmora::server {
namespace {

// Checks that --postgres alone is enough as a source of games, with no database files, and that
// --connections without it is not.
TEST(ServerOptions, PostgresStandsInForTheDatabaseFiles) {
    std::string error;
    const auto postgres =
        ParseServerOptions({"--postgres", "dbname=velmora", "--connections", "16"}, error);
    ASSERT_TRUE(postgres) << error;
    EXPECT_TRUE(postgres->postgres);
    EXPECT_EQ(postgres->conninfo, "dbname=velmora");
    EXPECT_EQ(postgres->connections, 16u);
    EXPECT_TRUE(postgres->databases.empty());
    EXPECT_FALSE(ParseServerOptions({"--connections", "16"}, error));
    EXPECT_EQ(error, "no database given");
    // Here and in the next line only the refusal is checked, not its text: a connection count of
    // 0, then an option that lacks its value.
    EXPECT_FALSE(ParseServerOptions({"--postgres", "", "--connections", "0"}, error));
    EXPECT_FALSE(ParseServerOptions({"--postgres"}, error));
}

TEST(ServerOptions, ImportNeedsADatabaseAndFiles) {
    std::string error;
    bool help = false;
    // File names and options are mixed on purpose: whatever is neither an option nor its value
    // counts as a file, and the files keep their order.
    const auto import = ParseImportOptions(
        {"--postgres", "", "a.pgn", "--batch", "500", "b.pgn", "--service-role", "reader"}, help,
        error);
    ASSERT_TRUE(import) << error;
    EXPECT_EQ(import->files, (std::vector<std::string>{"a.pgn", "b.pgn"}));
    EXPECT_EQ(import->batchGames, 500u);
    EXPECT_EQ(import->serviceRole, "reader");
    EXPECT_TRUE(import->conninfo.empty());  // the PG* variables

    // Each row has one mistake and the complete message it must give. In the last row --postgres
    // is present but ends the line, so the missing value is reported and not a missing option.
    const struct {
        std::vector<std::string> args;
        const char* error;
    } refused[] = {
        {{"a.pgn"}, "import needs --postgres CONNINFO"},
        {{"--postgres", "dbname=x"}, "no PGN file given"},
        {{"--postgres", "dbname=x", "--batch", "0", "a.pgn"}, "--batch takes 1 ... 1000000"},
        {{"--postgres", "dbname=x", "--threads", "many", "a.pgn"}, "--threads takes 1 ... 256"},
        {{"--postgres", "dbname=x", "--drop", "a.pgn"}, "unknown option --drop"},
        {{"a.pgn", "--postgres"}, "--postgres needs a value"},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(ParseImportOptions(c.args, help, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
    // Asking for help succeeds although neither a database nor a file is named.
    ASSERT_TRUE(ParseImportOptions({"--help"}, help, error));
    EXPECT_TRUE(help);
}

}  // namespace
}  // namespace velmora::server
