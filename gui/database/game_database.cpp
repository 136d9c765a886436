#include "database/game_database.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "database/companion_files.h"
#include "database/line_ends.h"
#include "database/tag_line.h"

namespace velmora::database {

std::string_view DatabaseErrorText(DatabaseError error) {
    switch (error) {
        case DatabaseError::None:
            return "no error";
        case DatabaseError::NoDatabase:
            return "no database chosen";
        case DatabaseError::CannotOpen:
            return "the file cannot be opened or read";
        case DatabaseError::TooLarge:
            return "the file is too large for its index (offsets beyond 4 GB)";
        case DatabaseError::NotPgnName:
            return "games can be replaced or deleted only in files named *.pgn";
        case DatabaseError::NoSuchGame:
            return "there is no game with that number";
        case DatabaseError::FileChanged:
            return "the file was changed by another program; its index has been renewed";
        case DatabaseError::CannotWrite:
            return "the file could not be written (nothing was changed)";
        case DatabaseError::IndexNotSaved:
            return "the index file could not be written";
        case DatabaseError::Cancelled:
            return "cancelled; the database is as it was";
    }
    return "unknown error";
}

GameDatabase::GameDatabase(FileOps& ops) : ops_(ops), random_([] { return std::rand(); }) {}

GameDatabase::~GameDatabase() {
    CloseStreams();
}

bool GameDatabase::Fail(DatabaseError error) {
    error_ = error;
    return false;
}

bool GameDatabase::CreateDatabase(const std::string& path) {
    error_ = DatabaseError::None;
    if (path.empty()) return Fail(DatabaseError::NoDatabase);
    FileHandle file(ops_, ops_.Create(path));
    if (!file.IsOpen() || !file.Close()) return Fail(DatabaseError::CannotWrite);
    if (auto index = IndexPathFor(path)) ops_.Remove(*index);
    return true;
}

bool GameDatabase::OpenDatabase(const std::string& path) {
    error_ = DatabaseError::None;
    if (path.empty()) return Fail(DatabaseError::NoDatabase);
    {
        FileHandle probe(ops_, ops_.OpenRead(path));
        if (!probe.IsOpen()) return Fail(DatabaseError::CannotOpen);
    }
    // The new file is indexed aside, so that until its index is ready (and
    // when the build is cancelled) this database stays as it was.
    GameDatabase opened(ops_);
    opened.fileName = path;
    opened.progress_ = progress_;
    opened.maxEntry_ = maxEntry_;
    opened.buildCancel_ = &cancel_;
    const bool updated = opened.UpdateIndex(false);
    if (opened.error_ == DatabaseError::Cancelled) return Fail(DatabaseError::Cancelled);
    CloseStreams();
    fileName = path;
    currentGame = 0;
    filterActive = false;
    filteredGames.clear();
    index_ = std::move(opened.index_);
    pgnInfo_ = opened.pgnInfo_;
    headBytes_ = std::move(opened.headBytes_);
    tailBytes_ = std::move(opened.tailBytes_);
    indexed_ = opened.indexed_;
    error_ = opened.error_;
    // A database whose index only could not be saved is still usable.
    return updated || indexed_;
}

bool GameDatabase::OpenStreams() {
    if (pgn_) return true;
    if (fileName.empty()) return Fail(DatabaseError::NoDatabase);
    const int fd = ops_.OpenRead(fileName);
    if (fd < 0) return Fail(DatabaseError::CannotOpen);
    pgn_ = ::fdopen(fd, "rb");
    if (!pgn_) {
        ops_.Close(fd);
        return Fail(DatabaseError::CannotOpen);
    }
    return true;
}

void GameDatabase::CloseStreams() {
    if (pgn_) std::fclose(pgn_);
    pgn_ = nullptr;
}

std::int32_t GameDatabase::NumberOfGames() const {
    return indexed_ ? static_cast<std::int32_t>(index_.GameCount()) : 0;
}

std::int32_t GameDatabase::GamesInList() const {
    return filterActive ? static_cast<std::int32_t>(filteredGames.size()) : NumberOfGames();
}

std::int32_t GameDatabase::GameAtListPosition(std::int32_t position) const {
    if (position < 1 || position > GamesInList()) return 0;
    return filterActive ? filteredGames[static_cast<std::size_t>(position - 1)] : position;
}

std::int32_t GameDatabase::ListPositionOfCurrentGame() const {
    if (!filterActive) return currentGame;
    for (std::size_t i = 0; i < filteredGames.size(); ++i)
        if (filteredGames[i] == currentGame) return static_cast<std::int32_t>(i + 1);
    return 0;
}

std::optional<NextGame> GameDatabase::NextGameToLoad() const {
    if (currentGame == 0) return std::nullopt;
    if (filterActive) {
        for (std::size_t i = 0; i < filteredGames.size(); ++i) {
            if (filteredGames[i] != currentGame) continue;
            if (i + 1 < filteredGames.size()) return NextGame{filteredGames[i + 1], false};
            return NextGame{filteredGames.front(), true};
        }
        return std::nullopt;
    }
    const std::int32_t count = NumberOfGames();
    if (count == 0) return std::nullopt;
    if (currentGame < count) return NextGame{currentGame + 1, false};
    return NextGame{1, true};
}

// The start of game n's block: its first tag line, or the empty line just
// before it when there is one.
std::uint64_t GameDatabase::BlockStart(int fd, std::int32_t n) {
    const std::uint64_t start = index_.offsets[static_cast<std::size_t>(n - 1)];
    if (start == 0) return 0;
    char before[3] = {0, 0, 0};
    const std::uint64_t from = start >= 3 ? start - 3 : 0;
    const auto want = static_cast<std::size_t>(start - from);
    if (ops_.ReadAt(fd, before + (3 - want), want, from) != static_cast<long long>(want))
        return start;
    // before[2] is the byte just in front of the game, before[1] the one ahead.
    auto isEnd = [](char c) { return c == '\n' || c == '\r'; };
    if (before[2] == '\n' && before[1] == '\r') {
        // CR LF ends the line before; it is empty when another line end (or
        // the file start) stands in front of it.
        if (start == 2 || (start >= 3 && isEnd(before[0]))) return start - 2;
        return start;
    }
    if (isEnd(before[2])) {
        if (start == 1 || isEnd(before[1])) return start - 1;
    }
    return start;
}

std::int64_t GameDatabase::SeekGame(std::int32_t n, bool adjust) {
    if (!indexed_ || n < 1 || n > NumberOfGames()) return -1;
    std::uint64_t offset = index_.offsets[static_cast<std::size_t>(n - 1)];
    if (adjust) {
        FileHandle file(ops_, ops_.OpenRead(fileName));
        if (!file.IsOpen()) return -1;
        offset = BlockStart(file.Fd(), n);
    }
    if (pgn_ && fseeko(pgn_, static_cast<off_t>(offset), SEEK_SET) != 0) return -1;
    return static_cast<std::int64_t>(offset);
}

std::optional<std::string> GameDatabase::GameText(std::int32_t n) {
    if (!indexed_ || n < 1 || n > NumberOfGames()) return std::nullopt;
    const std::uint64_t begin = index_.offsets[static_cast<std::size_t>(n - 1)];
    const std::uint64_t end =
        n < NumberOfGames() ? index_.offsets[static_cast<std::size_t>(n)] : pgnInfo_.size;
    FileHandle file(ops_, ops_.OpenRead(fileName));
    if (!file.IsOpen() || end < begin) return std::nullopt;
    std::string text(static_cast<std::size_t>(end - begin), '\0');
    std::uint64_t got = 0;
    while (got < text.size()) {
        const long long n2 =
            ops_.ReadAt(file.Fd(), text.data() + got, text.size() - got, begin + got);
        if (n2 <= 0) break;
        got += static_cast<std::uint64_t>(n2);
    }
    text.resize(static_cast<std::size_t>(got));
    return text;
}

bool GameDatabase::LooksLikeGameStart(int fd, std::uint64_t offset) {
    char line[512];
    const long long got = ops_.ReadAt(fd, line, sizeof line, offset);
    if (got <= 0) return false;
    std::string_view text(line, static_cast<std::size_t>(got));
    text = text.substr(0, std::min(text.find('\n'), text.find('\r')));
    TagLine tag;
    // A tag line longer than the probe still begins with "[" and a name.
    if (ParseTagLine(text, tag)) return true;
    return text.size() == sizeof line && !text.empty() && text[0] == '[';
}

bool GameDatabase::LoadIndexFile() {
    const auto indexPath = IndexPathFor(fileName);
    if (!indexPath) return false;
    const auto pgn = ops_.Stat(fileName);
    const auto idx = ops_.Stat(*indexPath);
    if (!pgn || !idx || !(pgn->modifiedNs < idx->modifiedNs)) return false;
    const auto bytes = ReadWholeFile(ops_, *indexPath);
    if (!bytes) return false;
    auto index = DecodeIndex(*bytes, pgn->size);
    if (!index) return false;
    // An older copy put back over the file keeps an old time: the first and
    // the last game must still begin where the index says.
    if (!index->offsets.empty()) {
        FileHandle file(ops_, ops_.OpenRead(fileName));
        if (!file.IsOpen() || !LooksLikeGameStart(file.Fd(), index->offsets.front()) ||
            !LooksLikeGameStart(file.Fd(), index->offsets.back()))
            return false;
    }
    index_ = std::move(*index);
    pgnInfo_ = *pgn;
    indexed_ = true;
    FileHandle file(ops_, ops_.OpenRead(fileName));
    if (file.IsOpen()) RememberEnds(file.Fd(), pgnInfo_.size);
    return true;
}

bool GameDatabase::UpdateIndex(bool force) {
    error_ = DatabaseError::None;
    if (fileName.empty()) return Fail(DatabaseError::NoDatabase);
    if (!force && LoadIndexFile()) return true;
    return RenewIndex(std::nullopt);
}

bool GameDatabase::RenewIndex(std::optional<GameIndex> grownFrom) {
    const auto before = ops_.Stat(fileName);
    BuildOptions options;
    options.cancel = buildCancel_;
    IndexBuild build =
        grownFrom ? ExtendIndex(ops_, fileName, std::move(*grownFrom), progress_, maxEntry_)
                  : BuildIndex(ops_, fileName, progress_, maxEntry_, options);
    if (build.status == IndexBuildStatus::Cancelled) return Fail(DatabaseError::Cancelled);
    indexed_ = false;
    index_ = GameIndex();
    if (build.status == IndexBuildStatus::TooLarge) return Fail(DatabaseError::TooLarge);
    if (build.status != IndexBuildStatus::Ok || !before) return Fail(DatabaseError::CannotOpen);
    index_ = std::move(build.index);
    pgnInfo_ = *before;
    pgnInfo_.size = build.pgnSize;
    indexed_ = true;
    {
        FileHandle file(ops_, ops_.OpenRead(fileName));
        if (file.IsOpen()) RememberEnds(file.Fd(), pgnInfo_.size);
    }
    const auto indexPath = IndexPathFor(fileName);
    if (!indexPath) return true;  // no companion files for this name: memory only
    const auto bytes = EncodeIndex(index_, maxEntry_);
    if (!bytes || !WriteFileAtomically(ops_, *indexPath, *IndexTempPathFor(fileName), *bytes)) {
        // An old index must not outlive the file it no longer describes.
        ops_.Remove(*indexPath);
        return Fail(DatabaseError::IndexNotSaved);
    }
    return true;
}

bool GameDatabase::ChangedSinceIndexed() const {
    if (!indexed_ || fileName.empty()) return false;
    const auto now = ops_.Stat(fileName);
    return !now || now->size != pgnInfo_.size || now->modifiedNs != pgnInfo_.modifiedNs;
}

namespace {
constexpr std::uint64_t EndBytes = 4096;
}  // namespace

std::pair<std::string, std::string> GameDatabase::EndsOf(int fd, std::uint64_t size) {
    auto read = [&](std::uint64_t from, std::uint64_t to) {
        std::string bytes(static_cast<std::size_t>(to - from), '\0');
        const long long got = ops_.ReadAt(fd, bytes.data(), bytes.size(), from);
        bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        return bytes;
    };
    const std::uint64_t length = std::min(size, EndBytes);
    return {read(0, length), read(size - length, size)};
}

void GameDatabase::RememberEnds(int fd, std::uint64_t size) {
    std::tie(headBytes_, tailBytes_) = EndsOf(fd, size);
}

IndexRenewal GameDatabase::RenewIndexIfChanged() {
    if (!ChangedSinceIndexed()) return IndexRenewal::Unchanged;
    const auto now = ops_.Stat(fileName);
    bool grown = false;
    if (now && now->size > pgnInfo_.size) {
        FileHandle file(ops_, ops_.OpenRead(fileName));
        grown = file.IsOpen() &&
                EndsOf(file.Fd(), pgnInfo_.size) == std::make_pair(headBytes_, tailBytes_) &&
                (index_.offsets.empty() || (LooksLikeGameStart(file.Fd(), index_.offsets.front()) &&
                                            LooksLikeGameStart(file.Fd(), index_.offsets.back())));
    }
    if (grown) {
        // An index that only could not be saved is in memory all the same.
        RenewIndex(index_);
        if (indexed_) return IndexRenewal::Grown;
    }
    UpdateIndex(true);
    filterActive = false;
    filteredGames.clear();
    currentGame = 0;
    return IndexRenewal::Rebuilt;
}

bool GameDatabase::UnchangedSinceIndexed(int fd) {
    const auto now = ops_.StatOpen(fd);
    return now && now->size == pgnInfo_.size && now->modifiedNs == pgnInfo_.modifiedNs;
}

std::string GameDatabase::FileLineEnd(int fd) {
    std::string head;
    std::vector<char> block(1 << 16);
    for (std::uint64_t at = 0; head.size() < (16u << 20);) {
        const long long got = ops_.ReadAt(fd, block.data(), block.size(), at);
        if (got <= 0) break;
        head.append(block.data(), static_cast<std::size_t>(got));
        at += static_cast<std::uint64_t>(got);
        if (head.find('\n') != std::string::npos) break;
        const std::size_t cr = head.find('\r');
        if (cr != std::string::npos && cr + 1 < head.size()) break;
    }
    return std::string(DetectLineEnd(head));
}

bool GameDatabase::CopyRange(int fd, std::uint64_t begin, std::uint64_t end,
                             BufferedWriter& target) {
    std::vector<char> block(1 << 20);
    for (std::uint64_t at = begin; at < end;) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), end - at));
        const long long got = ops_.ReadAt(fd, block.data(), want, at);
        if (got <= 0) return false;  // the file ended early or cannot be read
        if (!target.Write(std::string_view(block.data(), static_cast<std::size_t>(got))))
            return false;
        at += static_cast<std::uint64_t>(got);
    }
    return true;
}

bool GameDatabase::CopyGames(std::int32_t first, std::int32_t last, BufferedWriter& target) {
    const std::int32_t count = NumberOfGames();
    if (first < 1 || last < first || last > count) return Fail(DatabaseError::NoSuchGame);
    FileHandle file(ops_, ops_.OpenRead(fileName));
    if (!file.IsOpen()) return Fail(DatabaseError::CannotOpen);
    if (!UnchangedSinceIndexed(file.Fd())) return Fail(DatabaseError::FileChanged);
    const std::uint64_t begin = first == 1 ? 0 : BlockStart(file.Fd(), first);
    const std::uint64_t end = last == count ? pgnInfo_.size : BlockStart(file.Fd(), last + 1);
    if (!CopyRange(file.Fd(), begin, end, target)) return Fail(DatabaseError::CannotWrite);
    return true;
}

bool GameDatabase::RewriteDatabase(std::int32_t n, const std::optional<std::string>& replacement) {
    error_ = DatabaseError::None;
    if (fileName.empty()) return Fail(DatabaseError::NoDatabase);
    // Games another program appended are indexed first and kept; after any
    // other change game n may be another game, so nothing is written.
    if (RenewIndexIfChanged() == IndexRenewal::Rebuilt) return Fail(DatabaseError::FileChanged);
    const auto tempPath = RewriteTempPathFor(fileName);
    if (!tempPath) return Fail(DatabaseError::NotPgnName);
    const std::int32_t count = NumberOfGames();
    if (n < 1 || n > count) return Fail(DatabaseError::NoSuchGame);
    {
        // The database itself must be writable, as for appending.
        FileHandle probe(ops_, ops_.OpenAppend(fileName));
        if (!probe.IsOpen() || !probe.Close()) return Fail(DatabaseError::CannotWrite);
    }
    FileHandle source(ops_, ops_.OpenRead(fileName));
    if (!source.IsOpen()) return Fail(DatabaseError::CannotOpen);
    const int fd = source.Fd();
    // Game numbers and offsets must describe the file as it is now; if not,
    // nothing is copied from offsets that may be wrong.
    const bool sameFile = UnchangedSinceIndexed(fd) &&
                          LooksLikeGameStart(fd, index_.offsets[n - 1]) &&
                          (n == count || LooksLikeGameStart(fd, index_.offsets[n]));
    if (!sameFile) {
        UpdateIndex(true);
        return Fail(DatabaseError::FileChanged);
    }
    const std::string lineEnd = FileLineEnd(fd);
    const std::uint64_t head = BlockStart(fd, n);
    std::uint64_t tail = n < count ? BlockStart(fd, n + 1) : pgnInfo_.size;
    // A game deleted without an empty line of its own in front (the first
    // game of most files) takes the one after it along, so the file does not
    // start with an empty line; a replacement brings its own.
    if (!replacement && n < count && head == index_.offsets[n - 1]) tail = index_.offsets[n];
    const auto mode = ops_.StatOpen(fd);

    // A leftover copy (or a link planted under its name) goes first.
    ops_.Remove(*tempPath);
    BufferedWriter out(ops_, ops_.Create(*tempPath, mode ? mode->mode : 0644));
    bool ok = out.Ok() && CopyRange(fd, 0, head, out);
    if (ok && replacement) {
        std::string text = WithLineEnds(*replacement, lineEnd);
        if (!EndsWithLineEnd(text)) text += lineEnd;
        ok = out.Write(text);
    }
    if (ok && tail < pgnInfo_.size) ok = CopyRange(fd, tail, pgnInfo_.size, out);
    ok = ok && out.Finish();
    if (!ok) out.Abandon();
    source.Close();
    if (!ok || !ops_.Rename(*tempPath, fileName)) {
        ops_.Remove(*tempPath);
        return Fail(DatabaseError::CannotWrite);
    }
    ops_.SyncFolderOf(fileName);
    if (!replacement) currentGame = 0;
    // The new file is in place; an index that cannot be saved is rebuilt
    // from it the next time (the file is now newer than the old index).
    UpdateIndex(true);
    if (error_ == DatabaseError::IndexNotSaved) error_ = DatabaseError::None;
    return indexed_ || Fail(error_);
}

bool GameDatabase::AppendText(std::string_view text) {
    error_ = DatabaseError::None;
    if (fileName.empty()) return Fail(DatabaseError::NoDatabase);
    FileHandle file(ops_, ops_.OpenAppend(fileName));
    if (!file.IsOpen()) return Fail(DatabaseError::CannotWrite);
    const auto info = ops_.StatOpen(file.Fd());
    if (!info) return Fail(DatabaseError::CannotWrite);
    // When the index still describes the file, only the new end is read.
    const bool onlyGrows = indexed_ && UnchangedSinceIndexed(file.Fd());
    std::string lineEnd = "\r\n";
    bool endsWithLineEnd = true;
    {
        FileHandle reader(ops_, ops_.OpenRead(fileName));
        if (reader.IsOpen() && info->size > 0) {
            lineEnd = FileLineEnd(reader.Fd());
            char last = 0;
            if (ops_.ReadAt(reader.Fd(), &last, 1, info->size - 1) == 1)
                endsWithLineEnd = last == '\n' || last == '\r';
        }
    }
    std::string bytes = endsWithLineEnd ? std::string() : lineEnd;
    bytes += WithLineEnds(text, lineEnd);
    if (!EndsWithLineEnd(bytes)) bytes += lineEnd;
    const bool written = ops_.Write(file.Fd(), bytes.data(), bytes.size()) && ops_.Sync(file.Fd());
    const bool closed = file.Close();
    if (!written || !closed) {
        // Cut a partly written game off again so the file stays as it was.
        FileHandle repair(ops_, ops_.OpenReadWrite(fileName));
        if (repair.IsOpen()) {
            ops_.Truncate(repair.Fd(), info->size);
            repair.Close();
        }
        return Fail(DatabaseError::CannotWrite);
    }
    if (onlyGrows) return RenewIndex(index_);
    return UpdateIndex(true);
}

bool GameDatabase::DeleteDatabase() {
    if (fileName.empty()) return Fail(DatabaseError::NoDatabase);
    CloseStreams();
    const bool removed = ops_.Remove(fileName);
    if (auto index = IndexPathFor(fileName)) ops_.Remove(*index);
    indexed_ = false;
    index_ = GameIndex();
    return removed || Fail(DatabaseError::CannotWrite);
}

std::int32_t GameDatabase::NextTrainingGame() {
    const auto queue = QueuePathFor(fileName);
    const auto temp = QueueTempPathFor(fileName);
    PuzzleOrderFile file(ops_, queue.value_or(""), temp.value_or(""));
    return file.Next(NumberOfGames(), random_);
}

}  // namespace velmora::database
