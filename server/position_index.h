// The position index of one PGN database: a file beside it (or in the index
// folder) holding, for every game, where it is and the header fields a
// filter looks at, the texts of those fields, and one entry per distinct
// position of every main line, sorted by placement key.
//
// File form (little-endian), version 1:
//   header        IndexFileHeader
//   facts         GameFacts per game, in file order
//   text offsets  games' texts: count + 1 64-bit offsets into the text bytes
//   text bytes    case-folded UTF-8, one after the other
//   entries       PositionEntry, sorted by (key, game, packed), 16-aligned
//   hot keys      the keys reached by at least IndexBuildOptions::hotPositionGames
//                 games, ascending, 8-aligned
//   hot moves     HotMove per (key, state, check, move) of those keys: the tree
//                 counted once at build time (the start position alone is every game)
// The header names the PGN file's size and modification time it was made
// from and a checksum of everything after it. An index that does not match
// its database, or whose checksum, sizes or contents do not hold, is built
// again.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "game_facts.h"
#include "move_counts.h"

namespace velmora::server {

inline constexpr char IndexMagic[8] = {'V', 'L', 'M', 'R', 'P', 'O', 'S', '\n'};
inline constexpr std::uint32_t IndexVersion = 1;

struct IndexFileHeader {
    char magic[8];
    std::uint32_t version;
    std::uint32_t headerBytes;
    std::uint64_t pgnSize;
    std::int64_t pgnModifiedNs;
    std::uint64_t games;
    std::uint64_t texts;
    std::uint64_t textBytes;
    std::uint64_t entries;
    std::uint64_t factsOffset;
    std::uint64_t textOffsetsOffset;
    std::uint64_t textBytesOffset;
    std::uint64_t entriesOffset;
    std::uint64_t hotKeys;
    std::uint64_t hotKeysOffset;
    std::uint64_t hotMoves;
    std::uint64_t hotMovesOffset;
    std::uint64_t fileSize;
    std::uint64_t checksum;
};

// The tree counts of one move from a much-played position.
struct HotMove {
    std::uint64_t key = 0;
    std::uint16_t state = 0;
    std::uint8_t check = 0;
    std::uint8_t reserved = 0;
    std::uint16_t move = 0;
    std::uint16_t reserved2 = 0;
    MoveCounts counts;
};
static_assert(sizeof(HotMove) == 112);

// A read-only view of an index file in memory.
class PositionIndex {
  public:
    ~PositionIndex();
    PositionIndex(const PositionIndex&) = delete;
    PositionIndex& operator=(const PositionIndex&) = delete;

    // Maps the file and checks it against the PGN file's size and time;
    // nothing with `why` set when it cannot be used.
    static std::unique_ptr<PositionIndex> Open(const std::string& indexPath, std::uint64_t pgnSize,
                                               std::int64_t pgnModifiedNs, std::string& why);

    std::size_t GameCount() const { return games_; }
    const GameFacts& Facts(std::size_t game) const { return facts_[game]; }
    std::size_t TextCount() const { return texts_; }
    std::string_view Text(std::uint32_t id) const;
    std::size_t EntryCount() const { return entries_; }
    const PositionEntry* Entries() const { return entryData_; }
    // The entries with this key.
    std::pair<const PositionEntry*, const PositionEntry*> EntriesWithKey(std::uint64_t key) const;
    std::uint64_t FileSize() const { return size_; }
    // The tree of the key was counted when the index was built.
    bool IsHot(std::uint64_t key) const;
    // Those counts for one position of that key (none when no game goes on).
    std::pair<const HotMove*, const HotMove*> HotMovesOf(std::uint64_t key, std::uint16_t state,
                                                         std::uint8_t check) const;

  private:
    PositionIndex() = default;

    void* map_ = nullptr;
    std::size_t size_ = 0;
    const GameFacts* facts_ = nullptr;
    std::size_t games_ = 0;
    const std::uint64_t* textOffsets_ = nullptr;
    const char* textBytes_ = nullptr;
    std::size_t texts_ = 0;
    const PositionEntry* entryData_ = nullptr;
    std::size_t entries_ = 0;
    const std::uint64_t* hotKeys_ = nullptr;
    std::size_t hotKeyCount_ = 0;
    const HotMove* hotMoves_ = nullptr;
    std::size_t hotMoveCount_ = 0;
};

struct IndexBuildOptions {
    unsigned threads = 0;  // 0: as many as the machine has, at most 8
    // Positions reached by this many games get their tree counted at build time.
    std::size_t hotPositionGames = 4096;
    // Progress and notes for the log.
    std::function<void(std::string_view)> log;
};

enum class IndexOutcome {
    Reused,   // the file was valid
    Built,    // built and saved
    Scratch,  // built, but the index file could not be saved: kept in a scratch file
    Failed,   // the database could not be read
};

struct IndexOpening {
    std::unique_ptr<PositionIndex> index;
    IndexOutcome outcome = IndexOutcome::Failed;
    std::string note;  // why an old index was not used, or why the build failed
};

// Where the index of `pgnPath` lives: beside it with ".pgs" in place of the
// last character when `indexFolder` is empty, else in that folder, named
// after the database and a hash of its full path.
std::string IndexPathOf(const std::string& pgnPath, const std::string& indexFolder);

// Uses the index file when it is valid for the database as it is now;
// otherwise reads the database (read-only) and writes a new one through a
// temporary file that is renamed into place.
IndexOpening OpenOrBuildIndex(const std::string& pgnPath, const std::string& indexPath,
                              const IndexBuildOptions& options = {});

}  // namespace velmora::server
