// fen FILE: the position at the end of every game's main line.
#include <cstdio>
#include <iostream>

#include "chess/fen_text.h"
#include "commands.h"
#include "game/chess_game.h"
#include "game/pgn_reader.h"

namespace velmora::pgntool {

// Prints one FEN for each game found, taken from the position that LoadGame leaves in the reused
// ChessGame. A game with an error still gets its line, so output line k belongs to game k; the
// message goes to standard error.
int RunFen(const Arguments& args) {
    const std::string& path = args[0];
    std::FILE* file = OpenInputOrComplain(path);
    if (!file) return ExitProblems;
    game::ChessGame chessGame;
    game::PgnLineReader in(file);
    game::LoadOptions options;
    // WriteFen below reads chessGame.position, which therefore has to stay at the last move.
    options.stayAtEnd = true;
    std::uint64_t number = 0, errors = 0;
    for (;;) {
        const game::LoadResult r = game::LoadGame(chessGame, in, options);
        if (!r.found) break;
        ++number;
        if (!r.ok) {
            std::cerr << path << ": game " << number << ": " << r.error << "\n";
            ++errors;
        }
        std::cout << chess::WriteFen(chessGame.position) << "\n";
    }
    std::fclose(file);
    return errors == 0 ? ExitOk : ExitProblems;
}

}  // namespace velmora::pgntool
