// velmora-book: makes the engine's opening book "book.pbk" from PGN games and
// opening-line tables, and shows what a book holds for a position.
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "book_builder.h"
#include "book_inspect.h"
#include "book_sources.h"
#include "file_text.h"
#include "source_games.h"
#include "tool_board.h"

namespace fs = std::filesystem;
using namespace velmora::book;

namespace {

// Returns the exit status so that a caller can print and leave in one statement. The literal must
// stay equal to ExitUsage, which is declared further down.
int Usage() {
    std::cerr << "usage:\n"
                 "  velmora-book build OUTPUT [--game-plies N] SOURCE...\n"
                 "      SOURCE: a .pgn file, a .tsv opening table (eco, name, pgn columns),\n"
                 "      or a directory whose .pgn and .tsv files are read in name order\n"
                 "  velmora-book show BOOK [FEN]   the book's moves for a position\n"
                 "                                 (the start position without FEN)\n"
                 "  velmora-book info BOOK         records, positions and candidate counts\n"
                 "exit status: 0 done, 1 the book could not be written, 2 a usage error or an\n"
                 "input that cannot be read\n";
    return 2;
}

// Exit status: 0 done, 1 the book could not be written, 2 a usage error or
// an input that cannot be read.
constexpr int ExitUsage = 2;

// Serves show and info; Build prints its own message because its error text already begins with
// the path.
int CannotRead(const std::string& what, const std::string& why) {
    std::cerr << "velmora-book: cannot read " << what << ": " << why << "\n";
    return ExitUsage;
}

// A whole number 0 ... 100000 and nothing else.
bool ReadPlies(const char* text, int& plies) {
    const char* end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, plies);
    // from_chars stops at the first character that is no digit, so ptr == end refuses "12x"; an
    // empty text or an overflowing number sets ec instead.
    return ec == std::errc() && ptr == end && ptr != text && plies >= 0 && plies <= 100000;
}

// Reads all arguments before doing any work, so --game-plies may stand before, between or after
// the sources and holds for all of them; if it is repeated, the last one counts. The book is made
// in memory first, so an unreadable source ends the run before anything is written.
int Build(int argc, char** argv) {
    if (argc < 4) return Usage();
    const fs::path output = argv[2];
    BuildOptions options;
    std::vector<fs::path> sources;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--game-plies") {
            if (i + 1 >= argc || !ReadPlies(argv[i + 1], options.gamePlies)) {
                std::cerr << "velmora-book: --game-plies takes a whole number from 0 to 100000\n";
                return ExitUsage;
            }
            // Steps over the number just read, which would otherwise be taken for a source path.
            ++i;
        } else {
            sources.emplace_back(arg);
        }
    }
    // Reached by "build out.pbk --game-plies 20", which passes the argument count but names no
    // source.
    if (sources.empty()) return Usage();
    std::error_code status;
    // A path that does not exist yet gives false, the normal case for a new book, so the error
    // code is not looked at.
    if (fs::is_directory(output, status)) {
        std::cerr << "velmora-book: " << output.string() << " is a directory; give a file name\n";
        return ExitUsage;
    }
    std::vector<unsigned char> bytes;
    BuildReport r;
    std::string error;
    if (!BuildBookBytes(sources, options, bytes, &r, error)) {
        std::cerr << "velmora-book: cannot read " << error << "\n";
        return ExitUsage;
    }

    // Written beside the target and renamed, so a failed run keeps the old book.
    const fs::path temporary = output.string() + ".tmp";
    {
        // The enclosing block closes the stream before the rename, which some systems refuse for
        // an open file.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // Flushing pushes out buffered bytes, so a full disk shows up before the old book is
        // replaced. A failed open or write above leaves the stream failed and ends here too.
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
    // The counts go to standard error and the summary to standard output, so the summary can be
    // redirected alone.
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
    // Without a FEN the board keeps the start position set by its constructor.
    if (argc == 4 && !board.SetFen(argv[3])) {
        std::cerr << "velmora-book: not a sound position: " << argv[3] << "\n";
        return 1;
    }
    std::vector<BookRecord> records;
    std::string why;
    // ListPosition returns only text, so the file is read here first to give an unreadable book
    // its message and exit status.
    if (!ReadBookFile(argv[2], records, why)) return CannotRead(argv[2], why);
    std::cout << ListPosition(argv[2], board);
    return 0;
}

int Info(int argc, char** argv) {
    if (argc != 3) return Usage();
    std::string text, why;
    if (!ReadFileText(argv[2], text, why)) return CannotRead(argv[2], why);
    // The raw bytes are passed on, not records, so that bytes beyond the last whole record can be
    // counted.
    std::cout << SummaryText(SummarizeBook(std::vector<unsigned char>(text.begin(), text.end())));
    return 0;
}

}  // namespace

// The commands receive argv unshifted: their own arguments begin at argv[2], and each checks its
// own count.
int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    if (command == "build") return Build(argc, argv);
    if (command == "show") return Show(argc, argv);
    if (command == "info") return Info(argc, argv);
    return Usage();
}
