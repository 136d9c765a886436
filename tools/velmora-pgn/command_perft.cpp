// perft FEN DEPTH: move paths counted with the program's own rules.
#include <charconv>
#include <iostream>

#include "chess/fen_text.h"
#include "chess/move_list.h"
#include "commands.h"

namespace velmora::pgntool {

// Checks a position and a depth, then prints the path count that Perft returns for them. The word
// "startpos" may replace the FEN.
int RunPerft(const Arguments& args) {
    chess::GuiPosition position;
    const std::string fen = args[0] == "startpos" ? std::string(chess::StartFen) : args[0];
    if (!chess::ReadFen(position, fen)) {
        std::cerr << "velmora-pgn: perft: not a playable position: " << args[0] << "\n";
        return ExitUsage;
    }
    int depth = -1;
    const std::string& d = args[1];
    const auto [end, ec] = std::from_chars(d.data(), d.data() + d.size(), depth);
    // The whole text must be a number: "4x" stops at the x and is refused, as is an empty
    // argument.
    if (ec != std::errc() || end != d.data() + d.size() || depth < 0 || depth > 20) {
        std::cerr << "velmora-pgn: perft: DEPTH must be a number from 0 to 20\n";
        return ExitUsage;
    }
    std::cout << chess::Perft(position, depth) << "\n";
    return ExitOk;
}

}  // namespace velmora::pgntool
