// Large PGN files made at run time for the benchmarks: the real games of
// the test data, repeated until the wanted size or number of games.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "database/game_index.h"

namespace velmora::bench {

inline std::string ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The real games, each file ending with a line end and an empty line.
inline std::string SeedGames() {
    const std::filesystem::path folder = std::filesystem::path(VELMORA_DATA) / "pgn";
    std::string seed;
    for (const char* name : {"Capablanca.pgn", "London1851.pgn", "WorldChamp1886.pgn",
                             "tatamast22.pgn", "kasparov-deep-blue-1997.pgn"}) {
        std::string text = ReadWholeFile(folder / name);
        if (text.empty()) continue;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        seed += text + "\r\n\r\n";
    }
    return seed;
}

// The seed repeated until the file has at least `bytes` bytes.
inline bool WriteGamesOfSize(const std::string& path, std::uint64_t bytes) {
    const std::string seed = SeedGames();
    if (seed.empty()) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::uint64_t written = 0;
    while (written < bytes && out) {
        out.write(seed.data(), static_cast<std::streamsize>(seed.size()));
        written += seed.size();
    }
    return static_cast<bool>(out);
}

// The seed repeated, and then cut at a game's start, for exactly `games` games.
inline bool WriteGamesOfCount(const std::string& path, std::uint64_t games) {
    const std::string seed = SeedGames();
    const database::GameIndex index = database::BuildIndexOfText(seed);
    const std::uint64_t perSeed = index.GameCount();
    if (perSeed == 0) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (std::uint64_t left = games; left > 0 && out;) {
        if (left >= perSeed) {
            out.write(seed.data(), static_cast<std::streamsize>(seed.size()));
            left -= perSeed;
        } else {
            out.write(seed.data(), static_cast<std::streamsize>(index.offsets[left]));
            left = 0;
        }
    }
    return static_cast<bool>(out);
}

// Like WriteGamesOfCount, but every copy of a seed game is a game of its
// own: each begins with a tag [Copy "N"] (N the round of the seed), so no
// two games of the file have the same text (as a database that keeps each
// game once needs).
inline bool WriteDistinctGamesOfCount(const std::string& path, std::uint64_t games) {
    const std::string seed = SeedGames();
    const database::GameIndex index = database::BuildIndexOfText(seed);
    const std::uint64_t perSeed = index.GameCount();
    if (perSeed == 0) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (std::uint64_t g = 0; g < games && out; ++g) {
        const std::uint64_t k = g % perSeed;
        const std::uint64_t begin = index.offsets[k];
        const std::uint64_t end = k + 1 < perSeed ? index.offsets[k + 1] : seed.size();
        out << "[Copy \"" << g / perSeed + 1 << "\"]\r\n";
        out.write(seed.data() + begin, static_cast<std::streamsize>(end - begin));
    }
    return static_cast<bool>(out);
}

}  // namespace velmora::bench
