// velmora-tactics: makes the shipped puzzle collection "Tactics.pgn" from
// test positions and master games, every solution decided by an independent
// engine at a fixed depth, and checks a collection against that engine.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "parallel_engines.h"
#include "puzzle.h"
#include "puzzle_pgn.h"
#include "source_positions.h"

namespace fs = std::filesystem;
using namespace velmora::tactics;

namespace {

// Positions before this ply of a game are opening theory, not tactics.
constexpr int kFirstGamePly = 12;
// Within one game, a puzzle this few plies after another is the same idea.
constexpr int kSameIdeaPlies = 6;

int Usage() {
    std::cerr << "usage:\n"
                 "  velmora-tactics build [OPTIONS] OUTPUT.pgn SOURCE...\n"
                 "      SOURCE: an .epd file of test positions or a .pgn file of games;\n"
                 "      the puzzles are written easiest first\n"
                 "  velmora-tactics check [OPTIONS] FILE.pgn\n"
                 "      checks every puzzle of FILE against the engine as build decided it\n"
                 "options:\n"
                 "  --engine PROGRAM    the UCI engine (default: stockfish)\n"
                 "  --depth N           search depth of every decision (default 12)\n"
                 "  --screen-depth N    depth of the first look at a position (default 6)\n"
                 "  --jobs N            engines at once, one thread each (default 4)\n"
                 "  --hash MB           hash of each engine (default 16)\n";
    return 2;
}

struct Options {
    EngineSettings engine;
    BuildSettings build;
    std::vector<std::string> files;
};

bool ParseOptions(int argc, char** argv, Options& options) {
    // Starts at 2 because argv[1] is the command. Options and file names may be mixed; the files
    // keep their order.
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // Fails on a missing value and on anything not above zero. Text that is no number is
        // refused too, since atoi turns it into 0.
        auto number = [&](int& target) {
            if (i + 1 >= argc) return false;
            target = std::atoi(argv[++i]);
            return target > 0;
        };
        // With no value after it, --engine falls through to the test for unknown options below and
        // is refused there.
        if (arg == "--engine" && i + 1 < argc) {
            options.engine.command = {argv[++i]};
        } else if (arg == "--depth") {
            if (!number(options.build.depth)) return false;
        } else if (arg == "--screen-depth") {
            if (!number(options.build.screenDepth)) return false;
        } else if (arg == "--jobs") {
            if (!number(options.engine.jobs)) return false;
        } else if (arg == "--hash") {
            if (!number(options.engine.hashMB)) return false;
        } else if (arg.rfind("--", 0) == 0) {
            return false;
        } else {
            options.files.push_back(arg);
        }
    }
    return true;
}

// Starts an engine just to learn its name and ends it on return. Build takes an empty name as a
// sign that the engine cannot be used.
std::string EngineName(const EngineSettings& settings) {
    UciAnalyser engine(settings.command, settings.hashMB);
    return engine.Started() ? engine.EngineName() : std::string();
}

std::string CheckedBy(const std::string& engine, const Options& o) {
    return engine + ", depth " + std::to_string(o.build.depth) + ", hash " +
           std::to_string(o.engine.hashMB) + " MB, 1 thread";
}

bool WriteAtomically(const fs::path& path, const std::string& text) {
    // The text goes to a neighbour file first, so a failed write leaves an existing collection as
    // it was. Being in the same directory, the file can be renamed over the target without
    // copying.
    const fs::path temporary = path.string() + ".tmp";
    {
        // The block closes the stream before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) return false;
    }
    std::error_code error;
    fs::rename(temporary, path, error);
    if (error) fs::remove(temporary, error);
    return !error;
}

// Keeps the first position of each idea: within a game, one that follows a
// kept one by fewer than kSameIdeaPlies plies goes.
std::vector<SourcePosition> SpreadOverGames(const std::vector<SourcePosition>& positions) {
    // The distance is measured from the last kept position, not the last one seen: of plies 20, 24
    // and 27 the second goes (4 < 6), and the third stays because 27 - 20 = 7. This relies on the
    // positions of a game coming in rising ply order.
    std::vector<SourcePosition> kept;
    std::map<std::pair<std::string, int>, int> lastPly;
    for (const SourcePosition& p : positions) {
        // Positions with no game number have no neighbours to compare with and are kept.
        if (p.game > 0) {
            // The source is part of the key because two files may use the same game number.
            const auto key = std::make_pair(p.source, p.game);
            const auto found = lastPly.find(key);
            if (found != lastPly.end() && p.ply - found->second < kSameIdeaPlies) continue;
            lastPly[key] = p.ply;
        }
        kept.push_back(p);
    }
    return kept;
}

// The first file is the output and the rest are sources, so at least two are needed. The work
// narrows in steps: read, drop repeats, a shallow look at all positions, thinning out within
// games, and the full decision for what remains.
int Build(const Options& o) {
    if (o.files.size() < 2) return Usage();
    const fs::path output = o.files[0];
    std::vector<SourcePosition> positions;
    for (std::size_t i = 1; i < o.files.size(); ++i) {
        const std::string& name = o.files[i];
        // The extension must be exactly ".epd"; a file with any other is read as games.
        const bool epd = fs::path(name).extension() == ".epd";
        const bool read = epd ? ReadEpdPositions(name, name, positions)
                              : ReadGamePositions(name, name, kFirstGamePly, positions);
        if (!read) {
            std::cerr << "velmora-tactics: cannot read " << name << "\n";
            return 1;
        }
    }
    // Done before any search, so the engines do not spend time on the same position twice.
    DropRepeatedPositions(positions);
    const std::string engine = EngineName(o.engine);
    if (engine.empty()) {
        std::cerr << "velmora-tactics: cannot start the engine " << o.engine.command[0] << "\n";
        return 1;
    }
    std::cerr << positions.size() << " positions, engine " << engine << "\n";

    // Chars and not bools, because vector<bool> packs its elements into shared words and engines
    // working at once would disturb each other's results.
    std::vector<char> promising(positions.size(), 0);
    if (!RunOnEngines(o.engine, positions.size(), "first look", [&](std::size_t i, Analyser& a) {
            promising[i] = LooksLikePuzzle(positions[i], a, o.build.screenDepth);
        }))
        return 1;
    std::vector<SourcePosition> candidates;
    for (std::size_t i = 0; i < positions.size(); ++i)
        if (promising[i]) candidates.push_back(positions[i]);
    // Thinned out after the first look, so that a position without a puzzle in it cannot push out
    // a promising one a few plies later.
    candidates = SpreadOverGames(candidates);
    std::cerr << candidates.size() << " candidates\n";

    // One slot per candidate keeps the results in source order, whichever engine finishes first.
    // An empty slot means that no puzzle came of it.
    std::vector<std::optional<Puzzle>> built(candidates.size());
    if (!RunOnEngines(o.engine, candidates.size(), "puzzles", [&](std::size_t i, Analyser& a) {
            // A new cache for each candidate, so answers are reused only within the building of
            // one puzzle.
            CachingAnalyser cached(a);
            built[i] = BuildPuzzle(candidates[i], cached, o.build);
        }))
        return 1;
    std::vector<Puzzle> puzzles;
    for (std::optional<Puzzle>& p : built)
        if (p) puzzles.push_back(std::move(*p));
    // Easiest first; equal ones by the work the engine needed, then by source.
    std::stable_sort(puzzles.begin(), puzzles.end(), [](const Puzzle& a, const Puzzle& b) {
        if (a.difficulty != b.difficulty) return a.difficulty < b.difficulty;
        return a.findNodes < b.findNodes;
    });

    std::string text;
    std::map<std::string, int> bySource;
    std::map<int, int> byDifficulty;
    for (std::size_t i = 0; i < puzzles.size(); ++i) {
        text += FormatPuzzle(puzzles[i], static_cast<int>(i + 1), CheckedBy(engine, o));
        ++bySource[puzzles[i].source.source];
        ++byDifficulty[puzzles[i].difficulty];
    }
    // The file starts with its first game, not with the empty line before it.
    while (!text.empty() && (text.front() == '\r' || text.front() == '\n')) text.erase(0, 1);
    if (!WriteAtomically(output, text)) {
        std::cerr << "velmora-tactics: cannot write " << output.string() << "\n";
        return 1;
    }
    std::cout << puzzles.size() << " puzzles written to " << output.string() << "\n";
    for (const auto& [source, n] : bySource) std::cout << "  " << n << " from " << source << "\n";
    std::cout << "difficulty:";
    for (const auto& [d, n] : byDifficulty) std::cout << " " << d << ":" << n;
    std::cout << "\n";
    return 0;
}

// Every puzzle gets its own error text, and an empty one means it passed. All failures are listed
// before the result is returned.
int Check(const Options& o) {
    if (o.files.size() != 1) return Usage();
    std::vector<ReadPuzzle> puzzles;
    if (!ReadPuzzleFile(o.files[0], puzzles)) {
        std::cerr << "velmora-tactics: cannot read " << o.files[0] << "\n";
        return 1;
    }
    std::vector<std::string> errors(puzzles.size());
    if (!RunOnEngines(o.engine, puzzles.size(), "checked", [&](std::size_t i, Analyser& a) {
            // A puzzle that could not be read properly keeps its reading error and is not given to
            // the engine.
            errors[i] = puzzles[i].error.empty() ? CheckPuzzle(puzzles[i].puzzle, a, o.build.depth)
                                                 : puzzles[i].error;
        })) {
        std::cerr << "velmora-tactics: cannot start the engine " << o.engine.command[0] << "\n";
        return 1;
    }
    int failed = 0;
    int lastDifficulty = 0;
    for (std::size_t i = 0; i < puzzles.size(); ++i) {
        const ReadPuzzle& p = puzzles[i];
        // Compared with the hardest puzzle so far, not the one before: with difficulties 1, 3, 2,
        // 2 both of the last two are reported. The note is added to an engine error, if there is
        // one.
        if (p.puzzle.difficulty < lastDifficulty)
            errors[i] += (errors[i].empty() ? "" : "; ") + std::string("out of order (easier)");
        lastDifficulty = std::max(lastDifficulty, p.puzzle.difficulty);
        if (errors[i].empty()) continue;
        ++failed;
        std::cout << "puzzle " << p.number << " (" << p.puzzle.source.id << "): " << errors[i]
                  << "\n";
    }
    std::cout << puzzles.size() - failed << " of " << puzzles.size() << " puzzles pass\n";
    // A file without puzzles fails as well, so an empty collection does not pass as checked.
    return failed == 0 && !puzzles.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    Options options;
    // The options are parsed before the command is looked at, so a bad option gives the usage text
    // whatever the command.
    if (!ParseOptions(argc, argv, options)) return Usage();
    const std::string command = argv[1];
    if (command == "build") return Build(options);
    if (command == "check") return Check(options);
    return Usage();
}
