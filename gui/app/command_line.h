// The program's command line: a database to open, the data directory, and
// the two options that only print.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::app {

struct CommandLine {
    std::string database;  // the path argument as given; empty when none
    std::optional<std::filesystem::path> dataDirectory;
    bool help = false;
    bool version = false;
    std::string error;  // what was wrong with the arguments; empty when nothing
};

// The arguments after the program's name. Options: --data-dir DIR (also
// --data-dir=DIR), --help (-h), --version; "--" ends the options. At most one
// path.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// What --help prints.
std::string CommandLineHelp(std::string_view programName);
// What --version prints.
std::string VersionText();

// The database a path argument names: one leading and one trailing double
// quote stripped (the desktop may hand the path over quoted), a ".pgi" index
// standing for its ".pgn" database; empty unless the result ends in ".pgn".
std::string DatabaseFromArgument(std::string_view argument);

}  // namespace velmora::app
