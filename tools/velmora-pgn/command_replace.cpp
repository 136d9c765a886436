// replace FILE N GAMEFILE: game N replaced by the (only) game of GAMEFILE.
#include <iostream>

#include "database_commands.h"

namespace velmora::pgntool {

// Reads and checks the replacement game before the database is opened, so a faulty GAMEFILE leaves
// FILE untouched. RewriteDatabase then receives the checked game number and the newly formatted
// text.
int RunReplace(const Arguments& args) {
    const std::string& path = args[0];
    std::vector<std::string> games;
    if (!ReadGamesAsWritten(args[2], games)) {
        std::cerr << "velmora-pgn: replace: " << path << " was not changed\n";
        return ExitProblems;
    }
    // ReadGamesAsWritten already refuses a file without games, so this stops files with two or
    // more.
    if (games.size() != 1) {
        std::cerr << "velmora-pgn: replace: " << args[2] << " holds " << games.size()
                  << " games; give a file with one\n";
        return ExitUsage;
    }
    database::GameDatabase db;
    if (!OpenDatabaseOrComplain(db, path)) return ExitProblems;
    std::int32_t n = 0;
    if (!GameNumberOrComplain(db, args[1], n)) return ExitProblems;
    if (!db.RewriteDatabase(n, games.front())) {
        ComplainAbout(db, path);
        return ExitProblems;
    }
    std::cout << "replaced game " << n << " of " << path << "\n";
    return ExitOk;
}

}  // namespace velmora::pgntool
