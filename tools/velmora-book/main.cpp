// velmora-book: makes the engine's opening book "book.pbk" from PGN games and
// opening-line tables, and shows what a book holds for a position.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "book_builder.h"
#include "book_inspect.h"
#include "book_sources.h"
#include "source_games.h"
#include "tool_board.h"

namespace fs = std::filesystem;
using namespace velmora::book;

namespace {

int Usage() {
    std::cerr << "usage:\n"
                 "  velmora-book build OUTPUT [--game-plies N] SOURCE...\n"
                 "      SOURCE: a .pgn file, a .tsv opening table (eco, name, pgn columns),\n"
                 "      or a directory whose .pgn and .tsv files are read in name order\n"
                 "  velmora-book show BOOK [FEN]   the book's moves for a position\n"
                 "                                 (the start position without FEN)\n"
                 "  velmora-book info BOOK         records, positions and candidate counts\n";
    return 2;
}

bool ReadText(const fs::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

int Build(int argc, char** argv) {
    if (argc < 4) return Usage();
    const fs::path output = argv[2];
    BuildOptions options;
    std::vector<fs::path> sources;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--game-plies" && i + 1 < argc) {
            options.gamePlies = std::max(0, std::atoi(argv[++i]));
        } else {
            sources.emplace_back(arg);
        }
    }
    if (sources.empty()) return Usage();
    std::vector<unsigned char> bytes;
    BuildReport r;
    std::string error;
    if (!BuildBookBytes(sources, options, bytes, &r, error)) {
        std::cerr << "velmora-book: cannot read " << error << "\n";
        return 1;
    }

    // Written beside the target and renamed, so a failed run keeps the old book.
    const fs::path temporary = output.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            std::cerr << "velmora-book: cannot write " << temporary.string() << "\n";
            return 1;
        }
    }
    std::error_code ec;
    fs::rename(temporary, output, ec);
    if (ec) {
        std::cerr << "velmora-book: cannot replace " << output.string() << "\n";
        fs::remove(temporary, ec);
        return 1;
    }
    std::cerr << "games " << r.gamesUsed << " (duplicates skipped " << r.duplicateGames
              << "), table lines " << r.tableLines << ", lines cut at an unreadable move "
              << r.unreadMoves << ", losing-only moves left out " << r.losingOnlyMoves
              << ", rare moves left out " << r.rareMovesDropped << "\n";
    std::cout << SummaryText(SummarizeBook(bytes));
    return 0;
}

int Show(int argc, char** argv) {
    if (argc < 3 || argc > 4) return Usage();
    ToolBoard board;
    if (argc == 4 && !board.SetFen(argv[3])) {
        std::cerr << "velmora-book: not a sound position: " << argv[3] << "\n";
        return 1;
    }
    std::cout << ListPosition(argv[2], board);
    return 0;
}

int Info(int argc, char** argv) {
    if (argc != 3) return Usage();
    std::string text;
    if (!ReadText(argv[2], text)) {
        std::cerr << "velmora-book: cannot read " << argv[2] << "\n";
        return 1;
    }
    std::cout << SummaryText(SummarizeBook(std::vector<unsigned char>(text.begin(), text.end())));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    if (command == "build") return Build(argc, argv);
    if (command == "show") return Show(argc, argv);
    if (command == "info") return Info(argc, argv);
    return Usage();
}
