// check FILE...: reads every game with the program's reader.
#include <cstdio>
#include <iostream>

#include "commands.h"
#include "game/chess_game.h"
#include "game/pgn_reader.h"

namespace velmora::pgntool {

// Opens the named files in turn and pulls games from one line reader per file until LoadGame
// reports that none was found, with totals kept across files. A file that cannot be opened counts
// as one error and the rest are still read. The exit status depends on the error count alone.
int RunCheck(const Arguments& args) {
    std::uint64_t games = 0, errors = 0;
    game::ChessGame chessGame;
    for (const std::string& path : args) {
        std::string reason;
        std::FILE* file = OpenInput(path, reason);
        if (!file) {
            std::cout << path << ": cannot open: " << reason << "\n";
            ++errors;
            continue;
        }
        game::PgnLineReader in(file);
        std::uint64_t number = 0;
        for (;;) {
            const game::LoadResult r = game::LoadGame(chessGame, in);
            if (!r.found) break;
            ++number;
            if (!r.ok) {
                std::cout << path << ": game " << number << ": " << r.error << "\n";
                ++errors;
            }
        }
        // The loop ends on !found, which does not say why reading stopped.
        if (in.Failed()) {
            std::cout << path << ": read error after game " << number << "\n";
            ++errors;
        }
        games += number;
        std::fclose(file);
    }
    std::cout << games << " games, " << errors << " errors\n";
    return errors == 0 ? ExitOk : ExitProblems;
}

}  // namespace velmora::pgntool
