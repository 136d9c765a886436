// convert IN OUT: every game of IN read and written again to OUT.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "commands.h"
#include "game/chess_game.h"
#include "game/pgn_reader.h"
#include "game/pgn_writer.h"

namespace velmora::pgntool {

// Loads each game of one PGN file into a single reused ChessGame and writes it to another file. A
// game with an error is reported and still written, but turns the exit status into ExitProblems.
int RunConvert(const Arguments& args) {
    const std::string& inPath = args[0];
    const std::string& outPath = args[1];
    std::error_code ec;
    // Must come before the output is opened, because mode "wb" empties an existing file and would
    // destroy the input. If OUT does not exist yet, the result is false and nothing is thrown.
    if (std::filesystem::equivalent(inPath, outPath, ec)) {
        std::cerr << "velmora-pgn: convert: IN and OUT are the same file\n";
        return ExitUsage;
    }
    std::FILE* in = OpenInputOrComplain(inPath);
    if (!in) return ExitProblems;
    std::FILE* out = std::fopen(outPath.c_str(), "wb");
    if (!out) {
        std::cerr << "velmora-pgn: cannot create " << outPath << ": " << std::strerror(errno)
                  << "\n";
        std::fclose(in);
        return ExitProblems;
    }
    game::ChessGame chessGame;
    game::PgnLineReader reader(in);
    std::uint64_t number = 0, errors = 0;
    bool written = true;
    for (;;) {
        const game::LoadResult r = game::LoadGame(chessGame, reader);
        if (!r.found) break;
        ++number;
        if (!r.ok) {
            std::cerr << inPath << ": game " << number << ": " << r.error << "\n";
            ++errors;
        }
        // WriteGame stands first so that it still runs after an earlier write has failed.
        written = game::WriteGame(out, chessGame) && written;
    }
    if (reader.Failed()) {
        std::cerr << inPath << ": read error after game " << number << "\n";
        ++errors;
    }
    std::fclose(in);
    // fclose flushes buffered data, so a full disk may show up only here.
    if (std::fclose(out) != 0 || !written) {
        std::cerr << "velmora-pgn: cannot write " << outPath << "\n";
        return ExitProblems;
    }
    return errors == 0 ? ExitOk : ExitProblems;
}

}  // namespace velmora::pgntool
