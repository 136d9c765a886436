// velmora-pgn: PGN files read and written with the program's own game record.
#include <iostream>
#include <string_view>

#include "commands.h"
#include "database_commands.h"
#ifdef VELMORA_PGN_ONLINE
#include "online_commands.h"
#endif

namespace velmora::pgntool {

namespace {

// Maps the first command-line argument to a row of one constant table and calls that row's
// function with the remaining arguments. The same rows supply the usage texts. The numbers closing
// a row are the least and greatest argument counts, without the command name. Functions rely on
// them: RunConvert, for instance, reads args[0] and args[1] unchecked.
constexpr Command Commands[] = {
    {"check", "FILE...", "read every game; one line per problem, then \"N games, M errors\"",
     RunCheck, 1, 0},
    {"convert", "IN OUT", "read every game of IN and write it to OUT (CR LF line ends)", RunConvert,
     2, 2},
    {"fen", "FILE", "one line per game: the FEN at the end of its main line", RunFen, 1, 1},
    {"perft", "FEN DEPTH", "count the legal move paths of DEPTH plies", RunPerft, 2, 2},
    {"index", "FILE", "read FILE again, write its .pgi index and print the number of games",
     RunIndex, 1, 1},
    {"list", "FILE [--search OPTIONS]",
     "one line per game (tab-separated): number, White, Black, result, date, event", RunList, 1,
     0},
    {"show", "FILE N", "game N of FILE as the program writes it", RunShow, 2, 2},
    {"append", "FILE GAMEFILE", "add every game of GAMEFILE at the end of FILE", RunAppend, 2, 2},
    {"delete", "FILE N", "delete game N of FILE; the other games keep their bytes", RunDelete, 2,
     2},
    {"replace", "FILE N GAMEFILE", "replace game N of FILE by the one game of GAMEFILE",
     RunReplace, 3, 3},
    {"search",
     "FILE [--white NAME] [--black NAME] [--ignore-colors] [--event NAME] [--year-from Y] "
     "[--year-to Y] [--elo-from E] [--elo-to E] [--elo-applies both|white|black|either] "
     "[--result 1-0,1/2,0-1]",
     "print the numbers of the games that match (names are prefixes, any case)", RunSearch, 1, 0},
#ifdef VELMORA_PGN_ONLINE
    {"online-search", OnlineSearchSynopsis,
     "save the games the online service finds to OUT.pgn and print their number (exit 1: none, "
     "2: no answer)",
     RunOnlineSearch, 2, 0},
    {"online-tree", "HOST[:PORT] [FEN]",
     "the moves the online service knows in the position (default: the start), one line each: "
     "move, N, %, Elo, Perf, +, =, -, ^Elo, ^Perf (exit 1: none, 2: no answer)",
     RunOnlineTree, 1, 2},
#endif
};

// Takes the stream as a parameter because requested help goes to standard output, while usage
// mistakes send the same text to standard error.
void PrintUsage(std::ostream& out) {
    out << "usage: velmora-pgn COMMAND ARGUMENTS\n\ncommands:\n";
    for (const Command& c : Commands)
        out << "  " << c.name << " " << c.synopsis << "\n      " << c.summary << "\n";
    out << "\nExit status: 0 success, 1 problems found or a file could not be read, 2 usage "
           "error.\n";
}

}  // namespace

}  // namespace velmora::pgntool

// Returns the command's own result as the exit status of the process.
int main(int argc, char** argv) {
    using namespace velmora::pgntool;
    if (argc < 2) {
        PrintUsage(std::cerr);
        return ExitUsage;
    }
    const std::string_view name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        PrintUsage(std::cout);
        return ExitOk;
    }
    for (const Command& c : Commands) {
        if (name != c.name) continue;
        // argc is at least 2 here, so the range is valid and simply empty when nothing follows the
        // command name.
        Arguments args(argv + 2, argv + argc);
        // Searched before the count is checked, so "replace --help" works although replace needs
        // three arguments. The match holds at any position, so a value that is exactly "-h" also
        // prints the help.
        for (const std::string& a : args)
            if (a == "--help" || a == "-h") {
                std::cout << "usage: velmora-pgn " << c.name << " " << c.synopsis << "\n  "
                          << c.summary << "\n";
                return ExitOk;
            }
        // With limits 1 and 2, as for online-tree, one or two arguments pass; with 1 and 0, as for
        // check, one or more do.
        if (args.size() < c.minArgs || (c.maxArgs != 0 && args.size() > c.maxArgs)) {
            std::cerr << "usage: velmora-pgn " << c.name << " " << c.synopsis << "\n";
            return ExitUsage;
        }
        return c.run(args);
    }
    // Reached only when no row matched, since a matching row returns from within the loop.
    std::cerr << "velmora-pgn: unknown command \"" << name << "\"\n";
    PrintUsage(std::cerr);
    return ExitUsage;
}
