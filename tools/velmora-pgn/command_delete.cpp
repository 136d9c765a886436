// delete FILE N: game N removed; every other game keeps its bytes.
#include <iostream>

#include "database/game_io.h"
#include "database_commands.h"

namespace velmora::pgntool {

int RunDelete(const Arguments& args) {
    const std::string& path = args[0];
    database::GameDatabase db;
    if (!OpenDatabaseOrComplain(db, path)) return ExitProblems;
    std::int32_t n = 0;
    if (!GameNumberOrComplain(db, args[1], n)) return ExitProblems;
    if (!database::DeleteGame(db, n)) {
        ComplainAbout(db, path);
        return ExitProblems;
    }
    std::cout << "deleted game " << n << "; " << db.NumberOfGames() << " games in " << path << "\n";
    return ExitOk;
}

}  // namespace velmora::pgntool
