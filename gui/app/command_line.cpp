/*
 * Turns the program's arguments into a CommandLine and supplies the help and version texts.
 * Parsing goes on after an error, so a --help that follows a bad option is still recorded. The
 * path is stored as given; DatabaseFromArgument later makes a database name of it.
 */
#include "app/command_line.h"

namespace velmora::app {
namespace {

constexpr std::string_view kDataDirOption = "--data-dir";

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    bool optionsEnded = false;
    // Keeps the first message only: "-x a.pgn b.pgn" reports the unknown option, not the second
    // path.
    const auto fail = [&line](std::string message) {
        if (line.error.empty()) line.error = std::move(message);
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" counts as a path, and so does everything after "--", which lets a file called
        // "-x.pgn" be named.
        if (!optionsEnded && argument.starts_with("-") && argument != "-") {
            if (argument == "--") {
                optionsEnded = true;
            } else if (argument == "--help" || argument == "-h") {
                line.help = true;
            } else if (argument == "--version") {
                line.version = true;
            } else if (argument == kDataDirOption) {
                // The next argument is taken whatever it looks like, so "--data-dir --help" names
                // a directory "--help"; ++i keeps it from being parsed again.
                if (i + 1 >= arguments.size() || arguments[i + 1].empty())
                    fail("--data-dir needs a directory");
                else
                    line.dataDirectory = arguments[++i];
            } else if (argument.starts_with(std::string(kDataDirOption) + "=")) {
                const std::string directory = argument.substr(kDataDirOption.size() + 1);
                if (directory.empty())
                    fail("--data-dir needs a directory");
                else
                    line.dataDirectory = directory;
            } else {
                fail("unknown option " + argument);
            }
            continue;
        }
        if (!line.database.empty()) {
            fail("only one database can be opened at a time");
            continue;
        }
        line.database = argument;
    }
    return line;
}

std::string CommandLineHelp(std::string_view programName) {
    std::string text;
    text += "Usage: " + std::string(programName) + " [OPTION]... [DATABASE.pgn]\n";
    text += "Play chess against the computer, analyse, and keep games in PGN databases.\n";
    text += "A DATABASE (a .pgn file or its .pgi index) opens with its game list.\n\n";
    text += "  --data-dir DIR  keep settings, the last game and the engine's files in DIR\n";
    text += "                  (default: ~/.local/share/velmora)\n";
    text += "  -h, --help      show this help and exit\n";
    text += "      --version   show the version and exit\n";
    return text;
}

std::string VersionText() {
    return "Velmora 2 (version " VELMORA_VERSION ")\n";
}

std::string DatabaseFromArgument(std::string_view argument) {
    std::string path(argument);
    // The closing quote goes first, so an argument that is a single quote becomes empty before the
    // second test.
    if (path.ends_with('"')) path.pop_back();
    if (path.starts_with('"')) path.erase(0, 1);
    // The two extensions differ only in their last letter: "games.pgi" becomes "games.pgn".
    if (path.ends_with(".pgi")) path.back() = 'n';
    return path.ends_with(".pgn") ? path : std::string();
}

}  // namespace velmora::app
