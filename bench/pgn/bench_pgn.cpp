// Times the PGN reader (every move replayed with full legality, SAN and
// end-of-game tests) and the writer on the real games of the test data, and
// games with thousands of variations on one move, side by side or nested,
// whose reading time must grow in proportion to their size.
//
//   bench-pgn [--size-mb N]
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "game/chess_game.h"
#include "game/pgn_reader.h"
#include "game/pgn_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

std::string Seed() {
    std::string seed;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(VELMORA_DATA) / "pgn")) {
        if (entry.path().extension() != ".pgn") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        seed += std::string(std::istreambuf_iterator<char>(in), {});
        seed += "\r\n\r\n";
    }
    return seed;
}

// One game whose first move has `count` alternatives: written side by side
// ("1. e4 (1. d4) (1. d4) ...") or each inside the one before
// ("1. e4 (1. d4 (1. d4 ...))").
std::string ManyVariations(int count, bool nested) {
    std::string text = "[Event \"Variations\"]\n\n1. e4 ";
    for (int i = 0; i < count; ++i) text += nested ? "(1. d4 " : "(1. d4) ";
    if (nested) text.append(static_cast<std::size_t>(count), ')');
    return text + " e5 *\n";
}

// Reads and writes each game once; a reader that walks the sibling list for
// every variation shows here as microseconds per variation rising with the
// count.
void TimeVariations() {
    for (const bool nested : {false, true}) {
        for (const int count : {8000, 16000, 32000}) {
            const std::string text = ManyVariations(count, nested);
            velmora::game::ChessGame game;
            velmora::game::PgnLineReader in(text);
            const auto start = Clock::now();
            const velmora::game::LoadResult r = velmora::game::LoadGame(game, in);
            const double read = Seconds(start);
            const auto w = Clock::now();
            const std::size_t size = velmora::game::FormatGame(game).size();
            const double write = Seconds(w);
            std::cout << (nested ? "nested" : "side by side") << ", " << count
                      << " variations: read " << read * 1e3 << " ms (" << read * 1e6 / count
                      << " us each), write " << write * 1e3 << " ms, " << size << " bytes"
                      << (r.ok ? "" : ", read with an error") << "\n";
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    double sizeMb = 20;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--size-mb") == 0) sizeMb = std::atof(argv[i + 1]);
    const std::string seed = Seed();
    if (seed.empty()) {
        std::cerr << "bench-pgn: no games under " << VELMORA_DATA << "/pgn\n";
        return 1;
    }
    std::string text;
    while (text.size() < sizeMb * 1e6) text += seed;

    velmora::game::ChessGame game;
    velmora::game::PgnLineReader in(text);
    std::size_t games = 0, errors = 0, written = 0;
    double writeSeconds = 0;
    const auto start = Clock::now();
    for (;;) {
        const velmora::game::LoadResult r = velmora::game::LoadGame(game, in);
        if (!r.found) break;
        ++games;
        if (!r.ok) ++errors;
        const auto w = Clock::now();
        written += velmora::game::FormatGame(game).size();
        writeSeconds += Seconds(w);
    }
    const double total = Seconds(start);
    const double readSeconds = total - writeSeconds;
    std::cout << "text " << text.size() / 1e6 << " MB, " << games << " games, " << errors
              << " errors\n"
              << "read:  " << games / readSeconds << " games/s, " << text.size() / 1e6 / readSeconds
              << " MB/s\n"
              << "write: " << games / writeSeconds << " games/s, " << written / 1e6 / writeSeconds
              << " MB/s\n";
    TimeVariations();
    return errors == 0 ? 0 : 1;
}
