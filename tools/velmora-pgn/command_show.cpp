// show FILE N: game N as the program writes it.
#include <iostream>

#include "database/game_io.h"
#include "database_commands.h"
#include "game/pgn_writer.h"

namespace velmora::pgntool {

// Loads one game by its number and prints it formatted anew, not as its original bytes.
int RunShow(const Arguments& args) {
    database::GameDatabase db;
    if (!OpenDatabaseOrComplain(db, args[0])) return ExitProblems;
    std::int32_t n = 0;
    if (!GameNumberOrComplain(db, args[1], n)) return ExitProblems;
    game::ChessGame chessGame;
    const game::LoadResult r = database::LoadGame(db, chessGame, n);
    // Printed before r.ok is examined, so a game with an error still shows what was loaded.
    std::cout << game::FormatGame(chessGame);
    std::cout.flush();
    if (!r.ok) {
        std::cerr << args[0] << ": game " << n << ": " << r.error << "\n";
        return ExitProblems;
    }
    return std::cout ? ExitOk : ExitProblems;
}

}  // namespace velmora::pgntool
