/*
 * Checks that the program can register itself for its file types in a user's data directory. The
 * tests first settle which directory that is, then let RegisterFileTypes write a desktop entry and
 * a MIME package there and read both files back. The two small parsers below read the entry
 * independently of the code that wrote it. Temporary directories stand in for the home, so the
 * real one is not touched.
 */
#include "app/desktop_registration.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "support/temp_dir.h"

namespace velmora::app {
namespace {

using test_support::ReadBytes;
using test_support::TempDir;
using test_support::WriteBytes;

// The value of a key in a desktop entry's text.
std::string KeyValue(const std::string& entry, const std::string& key) {
    std::istringstream lines(entry);
    // The match must start the line and include the equals sign, so a longer key with the same
    // beginning is passed over. The first match wins, and an absent key gives an empty string.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return {};
}

// Undoes the Exec key's escaping the way a desktop reads it: first the string
// escapes (\\ is a backslash), then the quoting of one argument (a backslash
// takes the next character literally), then %% as a percent sign.
std::string FirstExecArgument(const std::string& exec) {
    std::string unescaped;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        // Only a doubled backslash is reduced; a single one is kept. One backslash in the path is
        // written as four in the file, becomes two here and one in the next loop.
        if (exec[i] == '\\' && i + 1 < exec.size() && exec[i + 1] == '\\') ++i;
        unescaped += exec[i];
    }
    EXPECT_EQ(unescaped.front(), '"');
    std::string argument;
    // Starts at 1 to step over the opening quote.
    std::size_t i = 1;
    for (; i < unescaped.size() && unescaped[i] != '"'; ++i) {
        // Stepping over the backslash also keeps an escaped quote from ending the loop.
        if (unescaped[i] == '\\') ++i;
        argument += unescaped[i];
    }
    // The file placeholder must stand outside the quotes, after one blank. Within the argument a
    // percent sign is written doubled, so the two cannot be confused.
    EXPECT_EQ(unescaped.substr(i + 1), " %f");
    std::string result;
    for (std::size_t k = 0; k < argument.size(); ++k) {
        if (argument[k] == '%' && k + 1 < argument.size() && argument[k + 1] == '%') ++k;
        result += argument[k];
    }
    return result;
}

TEST(DesktopRegistrationTest, DataDirectoryFollowsXdgDataHomeThenHome) {
    // The arguments take the form getenv returns, where a null pointer means the variable is not
    // set. An empty value counts the same, as the last check shows.
    EXPECT_EQ(UserDataDirectory("/data/xdg", "/home/anna")->string(), "/data/xdg");
    EXPECT_EQ(UserDataDirectory(nullptr, "/home/anna")->string(), "/home/anna/.local/share");
    // A relative XDG_DATA_HOME is invalid and ignored.
    EXPECT_EQ(UserDataDirectory("relative/xdg", "/home/anna")->string(), "/home/anna/.local/share");
    EXPECT_FALSE(UserDataDirectory(nullptr, nullptr).has_value());
    EXPECT_FALSE(UserDataDirectory("", "").has_value());
}

TEST(DesktopRegistrationTest, WritesDesktopEntryAndMimePackageIntoTheDataDirectory) {
    TempDir home;
    const auto data = *UserDataDirectory(nullptr, home.path().c_str());
    // The path holds the characters that need escaping in an Exec line: blank, percent, double
    // quote, dollar, backtick and backslash.
    const std::filesystem::path program = "/opt/Chess Programs/100% \"new\"/$HOME`x`\\Velmora";
    const RegistrationResult result = RegisterFileTypes(data, program);
    EXPECT_TRUE(result.desktopEntry);
    EXPECT_TRUE(result.mimePackage);

    const std::string entry = ReadBytes(home.path() / ".local/share/applications/velmora.desktop");
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_EQ(KeyValue(entry, "Type"), "Application");
    // Compares after a round trip, so the test depends on what a desktop would read and not on how
    // the escapes are spelled.
    EXPECT_EQ(FirstExecArgument(KeyValue(entry, "Exec")), program.string());
    EXPECT_EQ(KeyValue(entry, "MimeType"),
              "application/x-chess-pgn;application/x-velmora-pgn-index;");

    const std::string mime = ReadBytes(home.path() / ".local/share/mime/packages/velmora.xml");
    EXPECT_NE(mime.find("<glob pattern=\"*.pgn\"/>"), std::string::npos);
    EXPECT_NE(mime.find("<glob pattern=\"*.pgi\"/>"), std::string::npos);
    EXPECT_NE(mime.find("<comment>PGN Database</comment>"), std::string::npos);

    // Run again: nothing to change, still reported as in place.
    const auto before = std::filesystem::last_write_time(DesktopEntryPath(data));
    const RegistrationResult again = RegisterFileTypes(data, program);
    EXPECT_TRUE(again.desktopEntry && again.mimePackage);
    // An unchanged write time shows that the second run left the entry alone instead of writing
    // the same text again.
    EXPECT_EQ(std::filesystem::last_write_time(DesktopEntryPath(data)), before);
}

TEST(DesktopRegistrationTest, TheSystemMimeToolsAcceptThePackage) {
    if (std::system("command -v update-mime-database >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "update-mime-database is not installed";
    TempDir home;
    ASSERT_TRUE(RegisterFileTypes(home.path(), "/usr/bin/Velmora").mimePackage);
    // The tool is given the mime folder, not its packages subfolder, and writes the merged globs2
    // file there. The single quotes keep a path with blanks together in the shell.
    const std::string command =
        "update-mime-database '" + (home.path() / "mime").string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string globs = ReadBytes(home.path() / "mime" / "globs2");
    // A line in globs2 begins with a weight, so the check looks for type and pattern inside the
    // line.
    EXPECT_NE(globs.find("application/x-velmora-pgn-index:*.pgi"), std::string::npos) << globs;
    EXPECT_NE(globs.find("application/x-chess-pgn:*.pgn"), std::string::npos) << globs;
}

TEST(DesktopRegistrationTest, OneFailureDoesNotStopTheOther) {
    TempDir home;
    // A file where the applications folder should be.
    WriteBytes(home.path() / "applications", "in the way");
    const RegistrationResult blocked = RegisterFileTypes(home.path(), "/usr/bin/Velmora");
    EXPECT_FALSE(blocked.desktopEntry);
    EXPECT_TRUE(blocked.mimePackage);
    EXPECT_TRUE(std::filesystem::exists(MimePackagePath(home.path())));

    TempDir other;
    // A relative program path is refused for the entry, with or without a slash in it. The MIME
    // package does not depend on the program path and is still written.
    for (const char* bad : {"Velmora", "bin/Velmora"}) {
        const RegistrationResult relative = RegisterFileTypes(other.path(), bad);
        EXPECT_FALSE(relative.desktopEntry) << bad;
        EXPECT_TRUE(relative.mimePackage) << bad;
    }
    // A line break in the path would end the Exec line early, so no text is made at all.
    EXPECT_FALSE(DesktopEntryText("/opt/two\nlines/Velmora").has_value());
    EXPECT_FALSE(std::filesystem::exists(DesktopEntryPath(other.path())));
}

}  // namespace
}  // namespace velmora::app
