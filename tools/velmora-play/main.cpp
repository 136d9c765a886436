// velmora-play: whole games without a window. The engine controller plays
// both sides, or one side against another UCI engine, at a level of the
// Level page, with the game record and the clock doing their real work.
//
//   velmora-play [--level TEXT] [--games N] [--opponent "COMMAND ARGS"]
//                [--option NAME=VALUE]... [--no-ponder] [--max-plies N]
//                [--pgn FILE] [--engine-dir DIR] [--verbose]
//
// It prints one line per game and the figures of the match, and exits with 0
// only when no game saw an illegal engine move, a stall, a loss on time by
// the engine, or level calls other than clock and level say.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>

#include "match.h"

namespace {

namespace fs = std::filesystem;

fs::path ProgramDirectory() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return fs::current_path();
    return fs::path(std::string(path, static_cast<std::size_t>(n))).parent_path();
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

int Usage(const char* why) {
    std::fprintf(stderr,
                 "velmora-play: %s\n"
                 "usage: velmora-play [--level TEXT] [--games N] [--opponent \"COMMAND ARGS\"]\n"
                 "                    [--option NAME=VALUE]... [--no-ponder] [--max-plies N]\n"
                 "                    [--pgn FILE] [--engine-dir DIR] [--verbose]\n"
                 "levels: the presets (3' 5' 4'+2\" 1\" 3\" 1 ... 6 40/5' ...), N', N'+M\", N\", "
                 "depth N\n",
                 why);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    velmora::play::MatchOptions options;
    options.levelText = "3'";
    std::optional<fs::path> engineDir;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                Usage(("missing value after " + arg).c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--level") {
            options.levelText = value();
        } else if (arg == "--games") {
            options.games = std::atoi(value().c_str());
        } else if (arg == "--opponent") {
            const std::string command = value();
            if (command != "self") options.opponent = Words(command);
        } else if (arg == "--option") {
            options.opponentOptions.push_back(value());
        } else if (arg == "--no-ponder") {
            options.ponder = false;
        } else if (arg == "--max-plies") {
            options.maxPlies = std::atoi(value().c_str());
        } else if (arg == "--pgn") {
            options.pgnFile = value();
        } else if (arg == "--engine-dir") {
            engineDir = value();
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else {
            return Usage(("unknown argument " + arg).c_str());
        }
    }
    if (!velmora::play::ParseLevel(options.levelText, options.level))
        return Usage(("not a level: " + options.levelText).c_str());
    if (options.games < 1) return Usage("--games needs a positive number");

    // The engine's own directory: a scratch one with the shipped book, so
    // that learned positions of one match never carry over to the next.
    std::error_code error;
    fs::path scratch;
    if (engineDir) {
        options.engineDirectory = *engineDir;
    } else {
        std::string pattern = (fs::temp_directory_path() / "velmora-play-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return Usage("cannot make a scratch directory");
        scratch = pattern;
        options.engineDirectory = scratch;
        const fs::path book = ProgramDirectory() / "book.pbk";
        if (fs::exists(book)) fs::copy_file(book, scratch / "book.pbk", error);
    }

    velmora::play::MatchFigures figures;
    std::string why;
    const bool played = velmora::play::PlayMatch(options, figures, why);
    if (!scratch.empty()) fs::remove_all(scratch, error);
    if (!played) {
        std::fprintf(stderr, "velmora-play: %s\n", why.c_str());
        return 1;
    }
    const double average =
        figures.engineMoves ? double(figures.engineMoveMsTotal) / figures.engineMoves : 0.0;
    std::printf(
        "games %d at %s: +%d =%d -%d (controller's side)\n"
        "illegal engine moves %d, stalls %d, stale posts refused %d, engine time losses %d\n"
        "level calls checked %d, disagreeing %d\n"
        "engine moves %d, average %.0f ms, longest %lld ms; ponder hits %d, misses %d\n"
        "opponent: illegal moves %d, time losses %d\n",
        figures.games, options.levelText.c_str(), figures.wins, figures.draws, figures.losses,
        figures.illegalMoves, figures.stalls, figures.stalePostsRefused, figures.timeLosses,
        figures.levelChecks, figures.levelDisagreements, figures.engineMoves, average,
        static_cast<long long>(figures.engineMoveMsMax), figures.ponderHits, figures.ponderMisses,
        figures.opponentIllegalMoves, figures.opponentTimeLosses);
    return figures.Clean() ? 0 : 1;
}
