// search FILE [options]: the numbers of the games that match, one a line.
#include <iostream>

#include "database/game_io.h"
#include "database_commands.h"

namespace velmora::pgntool {

int RunSearch(const Arguments& args) {
    database::GameDatabase db;
    std::string error;
    if (!ParseSearchOptions(args, 1, db.searchFilter, error)) {
        std::cerr << "velmora-pgn: search: " << error << "\n";
        return ExitUsage;
    }
    if (!OpenDatabaseOrComplain(db, args[0])) return ExitProblems;
    ShowProgressOnTerminal(db, "searching " + args[0]);
    database::RunLocalSearch(db);
    for (const std::int32_t n : db.filteredGames) std::cout << n << '\n';
    std::cout.flush();
    return std::cout ? ExitOk : ExitProblems;
}

}  // namespace velmora::pgntool
