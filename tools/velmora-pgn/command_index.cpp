// index FILE: reads the whole file again and writes its index.
#include <iostream>

#include "database/companion_files.h"
#include "database_commands.h"

namespace velmora::pgntool {

// Sets the file name on a fresh database and calls UpdateIndex directly instead of opening the
// database first, then prints the game count.
int RunIndex(const Arguments& args) {
    const std::string& path = args[0];
    database::GameDatabase db;
    ShowProgressOnTerminal(db, "indexing " + path);
    db.fileName = path;
    if (!db.UpdateIndex(true)) {
        ComplainAbout(db, path);
        // UpdateIndex can fail and still leave the database indexed; the count is printed then,
        // but the status stays ExitProblems.
        if (!db.IsIndexed()) return ExitProblems;
        std::cout << db.NumberOfGames() << "\n";
        return ExitProblems;
    }
    if (!database::IndexPathFor(path))
        std::cerr << "velmora-pgn: " << path
                  << ": no index file is kept for names not ending in .pgn\n";
    std::cout << db.NumberOfGames() << "\n";
    return ExitOk;
}

}  // namespace velmora::pgntool
