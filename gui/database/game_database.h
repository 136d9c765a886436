// A PGN database: one PGN file with its index (".pgi") and training queue
// beside it. The index is read (or rebuilt) when the database is opened and
// kept in memory, so finding game N is one seek whatever the file size.
//
// Games are appended at the end of the file. Replacing or deleting one
// writes the whole new file as a temporary copy, syncs it and renames it
// over the database: the bytes of every other game are copied unchanged, and
// on any failure the database is left exactly as it was.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "database/file_ops.h"
#include "database/game_index.h"
#include "database/game_scanner.h"
#include "database/puzzle_order_file.h"
#include "database/search_filter.h"

namespace velmora::database {

enum class DatabaseError {
    None,
    NoDatabase,     // no file name chosen
    CannotOpen,     // the PGN file cannot be opened or read
    TooLarge,       // offsets beyond the 32-bit index entries
    NotPgnName,     // a rewrite needs a name ending in ".pgn" for its temporary copy
    NoSuchGame,     // game number outside 1 ... number of games
    FileChanged,    // the file changed since it was indexed; the index was renewed
    CannotWrite,    // writing, syncing, closing or renaming failed
    IndexNotSaved,  // the index is in memory but its file could not be written
    Cancelled,      // the user cancelled the index build; the database is as it was
    GameMismatch,   // the bytes a rewrite would drop are not exactly the one game; refused
    NotOwnGames,    // new text would not stand as games of their own; not kept
};

// What RenewIndexIfChanged found.
enum class IndexRenewal {
    Unchanged,  // the file is as it was indexed
    Grown,      // games were appended: indexed on, the game numbers stay
    Rebuilt,    // changed otherwise: indexed anew, filter and current game cleared
};

// A short English description, for the command-line tool.
std::string_view DatabaseErrorText(DatabaseError error);

struct NextGame {
    std::int32_t game = 0;
    bool wrapped = false;  // went from the last game back to the first
};

class GameDatabase {
  public:
    explicit GameDatabase(FileOps& ops = SystemFileOps());
    ~GameDatabase();
    GameDatabase(const GameDatabase&) = delete;
    GameDatabase& operator=(const GameDatabase&) = delete;

    // Creates or empties the file and deletes its index.
    bool CreateDatabase(const std::string& path);
    // Chooses the database: current game 0, filter off and emptied, index
    // brought up to date. False for an empty path, a file that cannot be
    // read, or one too large to index. The new file is indexed before
    // anything here changes, so a cancelled build (LastError() Cancelled)
    // leaves the database that was open as it was.
    bool OpenDatabase(const std::string& path);

    // The PGN stream ("rb") positioned by SeekGame. The index lives in memory.
    bool OpenStreams();
    void CloseStreams();
    std::FILE* PgnStream() const { return pgn_; }

    std::int32_t NumberOfGames() const;
    std::int32_t GamesInList() const;
    // 0 when there is no such position.
    std::int32_t GameAtListPosition(std::int32_t position) const;
    std::int32_t ListPositionOfCurrentGame() const;
    // The game Load Next Game loads, or nothing.
    std::optional<NextGame> NextGameToLoad() const;

    // The offset of game n (1 ... number of games), or -1. With `adjust` an
    // empty line just before the game is counted as the game's own (CR LF,
    // LF or CR), so ranges of games keep their separating lines. The PGN
    // stream, when open, is positioned there.
    std::int64_t SeekGame(std::int32_t n, bool adjust);
    // The bytes of game n: from its first tag line to the next game's.
    std::optional<std::string> GameText(std::int32_t n);

    const std::vector<std::string>& PlayerNames() const { return index_.players; }
    const std::vector<std::string>& EventNames() const { return index_.events; }

    // Reuses the index file when it is valid and newer than the PGN file
    // (unless forced); otherwise reads the PGN file once and writes a new
    // index through a temporary file.
    bool UpdateIndex(bool force);

    // Whether the file on disk differs (size or modification time) from the
    // file as it was indexed: another program wrote to it.
    bool ChangedSinceIndexed() const;
    // Brings the index up to such a file before anything is read from it or
    // written over it. A file that only grew (its first and last bytes as
    // they were) is indexed from its last game on; after any other change
    // game numbers may name other games, so the index is built anew and the
    // filter and the current game are cleared.
    IndexRenewal RenewIndexIfChanged();

    // Copies games first ... last, byte for byte, to `target`: from the file
    // start when first is 1, to the file end when last is the last game.
    bool CopyGames(std::int32_t first, std::int32_t last, BufferedWriter& target);
    // Replaces game n by `replacement` (PGN text; its lines get the file's
    // own line ends) or deletes it when there is none.
    bool RewriteDatabase(std::int32_t n, const std::optional<std::string>& replacement);
    // Appends PGN text in the file's own line ends (CR LF for a new file) and
    // renews the index. A failed append is cut off again.
    bool AppendText(std::string_view text);
    // Deletes the PGN file and its index.
    bool DeleteDatabase();

    // The next tactics game from the training queue; 0 when there is none.
    std::int32_t NextTrainingGame();
    void SetRandomSource(RandomSource random) { random_ = std::move(random); }

    // Reported while a long read runs (index build, local search).
    void SetProgress(ProgressFn progress) { progress_ = std::move(progress); }
    const ProgressFn& Progress() const { return progress_; }
    // Cancelling long work, usually from the progress callback (a Cancel
    // button): the index build of OpenDatabase and a local search stop soon
    // and leave the database as it was. The flag stays set until cleared.
    void RequestCancel() { cancel_ = true; }
    void ClearCancel() { cancel_ = false; }
    bool CancelRequested() const { return cancel_; }
    const std::atomic<bool>& CancelFlag() const { return cancel_; }
    // For tests: the largest value an index entry may hold.
    void SetMaxIndexEntry(std::uint64_t maxEntry) { maxEntry_ = maxEntry; }

    // Where the games begin, as indexed.
    const GameIndex& Index() const { return index_; }
    DatabaseError LastError() const { return error_; }
    bool IsIndexed() const { return indexed_; }
    FileOps& Ops() const { return ops_; }
    // The PGN file's size when it was indexed.
    std::uint64_t IndexedSize() const { return pgnInfo_.size; }

    std::vector<std::int32_t> filteredGames;  // matches of the last search, ascending
    SearchFilter searchFilter;                // criteria of the last search
    std::int32_t positionSearch = 0;          // the online search looked for a position
    std::uint32_t positionKey = 0;
    std::int32_t currentGame = 0;  // game last loaded from here; 0 = none
    bool filterActive = false;     // the game list shows filteredGames
    std::string fileName;          // empty = no database chosen

  private:
    bool Fail(DatabaseError error);
    bool LoadIndexFile();
    // Builds the index again, or only extends it when the file grew from it.
    bool RenewIndex(std::optional<GameIndex> grownFrom);
    std::uint64_t BlockStart(int fd, std::int32_t n);
    // Copies [begin, end) of the file; the bytes also go to the scanners given.
    bool CopyRange(int fd, std::uint64_t begin, std::uint64_t end, BufferedWriter& target,
                   GameScanner* check = nullptr, GameScanner* written = nullptr);
    bool LooksLikeGameStart(int fd, std::uint64_t offset);
    bool IndexDescribesFile(int fd, const GameIndex& index, std::uint64_t size);
    bool DroppedBytesAreGame(std::string_view dropped, std::uint64_t gameAt);
    bool UnchangedSinceIndexed(int fd);
    // The first and last bytes of the file as indexed, to tell a file that
    // was only appended to from one that was changed.
    std::pair<std::string, std::string> EndsOf(int fd, std::uint64_t size);
    void RememberEnds(int fd, std::uint64_t size);
    std::string FileLineEnd(int fd);

    FileOps& ops_;
    GameIndex index_;
    FileInfo pgnInfo_;  // the PGN file as it was when indexed
    std::string headBytes_, tailBytes_;
    bool indexed_ = false;
    std::FILE* pgn_ = nullptr;
    ProgressFn progress_;
    std::atomic<bool> cancel_{false};
    // The flag an index build stops on (OpenDatabase's, while it builds aside).
    const std::atomic<bool>* buildCancel_ = nullptr;
    RandomSource random_;
    std::uint64_t maxEntry_ = MaxIndexEntry;
    DatabaseError error_ = DatabaseError::None;
};

}  // namespace velmora::database
