// velmora-pgn: PGN files read and written with the program's own game record.
#include <iostream>
#include <string_view>

#include "commands.h"

namespace velmora::pgntool {

namespace {

constexpr Command Commands[] = {
    {"check", "FILE...", "read every game; one line per problem, then \"N games, M errors\"",
     RunCheck, 1, 0},
    {"convert", "IN OUT", "read every game of IN and write it to OUT (CR LF line ends)", RunConvert,
     2, 2},
    {"fen", "FILE", "one line per game: the FEN at the end of its main line", RunFen, 1, 1},
    {"perft", "FEN DEPTH", "count the legal move paths of DEPTH plies", RunPerft, 2, 2},
};

void PrintUsage(std::ostream& out) {
    out << "usage: velmora-pgn COMMAND ARGUMENTS\n\ncommands:\n";
    for (const Command& c : Commands)
        out << "  " << c.name << " " << c.synopsis << "\n      " << c.summary << "\n";
    out << "\nExit status: 0 success, 1 problems found or a file could not be read, 2 usage "
           "error.\n";
}

}  // namespace

}  // namespace velmora::pgntool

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
        Arguments args(argv + 2, argv + argc);
        for (const std::string& a : args)
            if (a == "--help" || a == "-h") {
                std::cout << "usage: velmora-pgn " << c.name << " " << c.synopsis << "\n  "
                          << c.summary << "\n";
                return ExitOk;
            }
        if (args.size() < c.minArgs || (c.maxArgs != 0 && args.size() > c.maxArgs)) {
            std::cerr << "usage: velmora-pgn " << c.name << " " << c.synopsis << "\n";
            return ExitUsage;
        }
        return c.run(args);
    }
    std::cerr << "velmora-pgn: unknown command \"" << name << "\"\n";
    PrintUsage(std::cerr);
    return ExitUsage;
}
