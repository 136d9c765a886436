// The game index of a database: where every game begins, and the player and
// event names of its headers. Its ".pgi" file form (integers 32-bit
// little-endian):
//   count word      number of games + 1
//   offset table    for game k (from 1): byte offset of its first tag line + k + 1
//   player names    each as text followed by a zero byte, then a zero byte
//   event names     the same
// Offsets are the bytes actually in the PGN file, whatever its line ends.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/file_ops.h"

namespace velmora::database {

// The largest value an offset-table entry can hold.
inline constexpr std::uint64_t MaxIndexEntry = 0xFFFFFFFFu;

struct GameIndex {
    std::vector<std::uint64_t> offsets;  // first tag line of games 1..N, ascending
    std::vector<std::string> players;    // distinct non-empty White and Black values
    std::vector<std::string> events;     // distinct non-empty Event values

    std::size_t GameCount() const { return offsets.size(); }
};

// The file form; nothing when an entry does not fit its 32 bits.
std::optional<std::string> EncodeIndex(const GameIndex& index,
                                       std::uint64_t maxEntry = MaxIndexEntry);

// Reads a file form and checks it against the PGN file it belongs to: the
// count word must agree with the size, the offsets must rise and stay inside
// the PGN file, and both name lists must end inside the index. An index of
// offsets only (size exactly count word x 4) is out of date. Nothing when the
// index cannot be used.
std::optional<GameIndex> DecodeIndex(std::string_view bytes, std::uint64_t pgnSize);

enum class IndexBuildStatus { Ok, CannotRead, TooLarge, Cancelled };

struct IndexBuild {
    IndexBuildStatus status = IndexBuildStatus::CannotRead;
    GameIndex index;
    std::uint64_t pgnSize = 0;
};

// Called while a build reads the file: bytes read so far and the file size.
using ProgressFn = std::function<void(std::uint64_t done, std::uint64_t total)>;

// How a build may share its work among threads: files of at least two
// chunks are cut at game starts and read in parallel.
struct BuildOptions {
    unsigned threads = 0;                // 0 = as many as the machine has, at most 8
    std::uint64_t minChunk = 32u << 20;  // bytes per thread at least
    // Set from another thread (or the progress callback) to stop the build
    // soon; the result is then Cancelled and holds nothing.
    const std::atomic<bool>* cancel = nullptr;
};

// Reads the PGN file once and builds its index. A file whose offsets would
// not fit the 32-bit entries (`maxEntry`) is refused with TooLarge. The
// result is the same whatever the options.
IndexBuild BuildIndex(FileOps& ops, const std::string& pgnPath, const ProgressFn& progress = {},
                      std::uint64_t maxEntry = MaxIndexEntry, const BuildOptions& options = {});

// The index of a file that has only grown since `index` was made of it:
// the same as BuildIndex, reading only the last game and what follows.
IndexBuild ExtendIndex(FileOps& ops, const std::string& pgnPath, GameIndex index,
                       const ProgressFn& progress = {}, std::uint64_t maxEntry = MaxIndexEntry);

// The index of PGN text in memory.
GameIndex BuildIndexOfText(std::string_view text);

// True for the header values that stand for "unknown" ("?", "????...").
bool IsUnknownTagValue(std::string_view value);

}  // namespace velmora::database
