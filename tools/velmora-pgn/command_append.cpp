// append FILE GAMEFILE: every game of GAMEFILE added at the end of FILE.
#include <filesystem>
#include <iostream>

#include "database_commands.h"

namespace velmora::pgntool {

int RunAppend(const Arguments& args) {
    const std::string& path = args[0];
    std::vector<std::string> games;
    // A game that cannot be read completely is not stored in part.
    if (!ReadGamesAsWritten(args[1], games)) {
        std::cerr << "velmora-pgn: append: nothing was added to " << path << "\n";
        return ExitProblems;
    }
    database::GameDatabase db;
    ShowProgressOnTerminal(db, "indexing " + path);
    // With its index read first, only the new end of the file is indexed.
    std::error_code ec;
    if (std::filesystem::exists(path, ec) && !OpenDatabaseOrComplain(db, path)) return ExitProblems;
    db.fileName = path;
    std::string text;
    for (const std::string& g : games) text += g;
    if (!db.AppendText(text)) {
        // Only the index could not be saved: the games are in the file.
        ComplainAbout(db, path);
        if (db.LastError() != database::DatabaseError::IndexNotSaved || !db.IsIndexed())
            return ExitProblems;
    }
    std::cout << "appended " << games.size() << (games.size() == 1 ? " game" : " games") << "; "
              << db.NumberOfGames() << " games in " << path << "\n";
    return db.LastError() == database::DatabaseError::None ? ExitOk : ExitProblems;
}

}  // namespace velmora::pgntool
