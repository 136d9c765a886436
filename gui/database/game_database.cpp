#include "database/game_database.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "database/companion_files.h"
#include "database/line_ends.h"
#include "database/tag_line.h"
#include "game/chess_game.h"
#include "game/game_bounds.h"
#include "game/pgn_line_reader.h"
#include "game/pgn_reader.h"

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
        case DatabaseError::GameMismatch:
            return "the file does not hold that game where its index says, so nothing was "
                   "changed; the index has been renewed: check the game numbers again";
        case DatabaseError::NotOwnGames:
            return "the new text would not stand as games of their own in the file (it would "
                   "join the game before it, or it is not one game); nothing was changed";
    }
    return "unknown error";
}

namespace {

// Compares the game starts a scan finds with the ones an index lists.
class StartsCheck : public GameScanner::Sink {
  public:
    explicit StartsCheck(const std::vector<std::uint64_t>& expected) : expected_(expected) {}
    void GameStart(std::uint64_t offset) override {
        if (found_ >= expected_.size() || expected_[found_] != offset) differs_ = true;
        ++found_;
    }
    bool WantsValue(std::string_view) const override { return false; }
    void Tag(const TagLine&) override {}
    bool Matches() const { return !differs_ && found_ == expected_.size(); }
    bool TooMany() const { return found_ > expected_.size(); }

  private:
    const std::vector<std::uint64_t>& expected_;
    std::size_t found_ = 0;
    bool differs_ = false;
};

// Whether the game starts in [from, to) of the file are exactly `expected`.
bool StartsInRange(FileOps& ops, int fd, std::uint64_t from, std::uint64_t to,
                   const std::vector<std::uint64_t>& expected) {
    StartsCheck check(expected);
    GameScanner scanner(check, from);
    std::vector<char> block(
        static_cast<std::size_t>(std::clamp<std::uint64_t>(to - from, 1, 1 << 16)));
    for (std::uint64_t at = from; at < to && !check.TooMany();) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), to - at));
        const long long got = ops.ReadAt(fd, block.data(), want, at);
        if (got <= 0) return false;
        scanner.Feed(std::string_view(block.data(), static_cast<std::size_t>(got)));
        at += static_cast<std::uint64_t>(got);
    }
    scanner.Finish();
    return check.Matches();
}

// Reads a file front to back in large blocks, for looks at rising offsets.
class ForwardProbe {
  public:
    // `size`: the file's, so that a small file gets a small buffer.
    ForwardProbe(FileOps& ops, int fd, std::uint64_t size)
        : ops_(ops), fd_(fd), buffer_(std::clamp<std::uint64_t>(size + 1, 4097, 1 << 20)) {}

    // Up to `length` bytes at `offset` (fewer at the end of the file).
    std::string_view At(std::uint64_t offset, std::size_t length) {
        if (offset < start_ || offset + length > start_ + size_) {
            const long long got = ops_.ReadAt(fd_, buffer_.data(), buffer_.size(), offset);
            start_ = offset;
            size_ = got > 0 ? static_cast<std::size_t>(got) : 0;
        }
        const auto from = static_cast<std::size_t>(offset - start_);
        return std::string_view(buffer_.data() + from,
                                std::min(length, size_ > from ? size_ - from : 0));
    }

  private:
    FileOps& ops_;
    int fd_;
    std::vector<char> buffer_;
    std::uint64_t start_ = 0;
    std::size_t size_ = 0;
};

// A game can begin at `offset`: a line starts there and holds a tag line (a
// byte-order mark and blanks in front of it allowed).
bool TagLineBeginsAt(ForwardProbe& probe, std::uint64_t offset) {
    constexpr std::size_t Probe = 4096;
    const std::size_t mark = game::ByteOrderMark.size();
    // The first game of a file that begins with a byte-order mark starts after it.
    const bool afterMark = offset == mark && probe.At(0, mark) == game::ByteOrderMark;
    std::string_view text = probe.At(offset == 0 || afterMark ? offset : offset - 1, Probe + 1);
    if (offset > 0 && !afterMark) {
        if (text.empty() || (text[0] != '\n' && text[0] != '\r')) return false;
        text.remove_prefix(1);
    }
    const std::size_t end = std::min(text.find('\n'), text.find('\r'));
    const bool whole = end != std::string_view::npos;
    text = text.substr(0, end);
    if (text.starts_with(game::ByteOrderMark)) text.remove_prefix(game::ByteOrderMark.size());
    text = game::TrimPgnBlanks(text);
    TagLine tag;
    if (ParseTagLine(text, tag)) return true;
    // A tag line longer than the probe: its start must look like one.
    std::string_view name;
    return !whole && TagNameOf(text, name);
}

// The last line of `text` (which ends before a line end), and `text`
// shortened to the bytes before that line and its line end. Empty `text`
// afterwards: the line was the first of `text`.
std::string_view TakeLastLine(std::string_view& text) {
    const std::size_t cut = text.find_last_of("\r\n");
    std::string_view line = cut == std::string_view::npos ? text : text.substr(cut + 1);
    text = cut == std::string_view::npos ? std::string_view() : text.substr(0, cut + 1);
    if (text.ends_with("\r\n"))
        text.remove_suffix(2);
    else if (!text.empty())
        text.remove_suffix(1);
    if (line.starts_with(game::ByteOrderMark)) line.remove_prefix(game::ByteOrderMark.size());
    return game::TrimPgnBlanks(line);
}

// True only when the line at `offset` is surely a later line of a header,
// where no game can begin: the line above it is a whole tag line, and so is
// every line up to the first that is movetext (with or without empty lines
// between), or up to the start of the file. The first of those tag lines
// began a game or is in a comment, and no empty line follows it, so no later
// line begins one. Anything else (a header with an empty line in it, lines
// longer than the look back) is left to the check a rewrite makes.
bool InsideHeaderAt(ForwardProbe& probe, std::uint64_t offset) {
    constexpr std::uint64_t LookBack = 8192;
    const std::uint64_t from = offset - std::min(offset, LookBack);
    std::string_view text = probe.At(from, static_cast<std::size_t>(offset - from));
    if (text.size() != offset - from || !(text.ends_with("\n") || text.ends_with("\r")))
        return false;
    text.remove_suffix(text.ends_with("\r\n") ? 2 : 1);
    int tags = 0;
    bool blankAbove = false;
    for (;;) {
        if (text.empty()) return tags > 0 && from == 0;  // the start of the file
        const std::string_view line = TakeLastLine(text);
        // The look back may have cut the line.
        if (text.empty() && from > 0) return false;
        if (line.empty()) {
            if (tags == 0) return false;  // right after an empty line
            blankAbove = true;
            continue;
        }
        TagLine tag;
        if (!blankAbove && ParseTagLine(line, tag)) {
            ++tags;
            continue;
        }
        return tags > 0 && line[0] != '[' && line[0] != '%';
    }
}

}  // namespace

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
    const auto info = ops_.StatOpen(fd);
    ForwardProbe probe(ops_, fd, info ? info->size : 0);
    return TagLineBeginsAt(probe, offset);
}

// An index newer than its file may still describe another file (a copy put
// back from a backup, a file replaced by an older one). The first and the
// last game must be where a scan finds them, with no game before, between
// or after them, and every other entry must be a tag line at a line start
// that is not a later line of a header.
bool GameDatabase::IndexDescribesFile(int fd, const GameIndex& index, std::uint64_t size) {
    const std::vector<std::uint64_t>& offsets = index.offsets;
    if (offsets.empty()) return StartsInRange(ops_, fd, 0, size, offsets);
    const std::uint64_t firstEnd = offsets.size() > 1 ? offsets[1] : size;
    if (!StartsInRange(ops_, fd, 0, firstEnd, {offsets.front()})) return false;
    if (offsets.size() > 1 && !StartsInRange(ops_, fd, offsets.back(), size, {offsets.back()}))
        return false;
    ForwardProbe probe(ops_, fd, size);
    for (std::size_t k = 1; k + 1 < offsets.size(); ++k)
        if (InsideHeaderAt(probe, offsets[k]) || !TagLineBeginsAt(probe, offsets[k])) return false;
    // A scan from the last entry finds a game there even on a later line of
    // that game's header.
    return offsets.size() == 1 || !InsideHeaderAt(probe, offsets.back());
}

// The reader, given only the bytes a rewrite drops, must find exactly one
// game in them, beginning where the index says.
bool GameDatabase::DroppedBytesAreGame(std::string_view dropped, std::uint64_t gameAt) {
    game::ChessGame game;
    game::PgnLineReader in(dropped);
    const game::LoadResult first = game::LoadGame(game, in);
    if (!first.found || first.gameOffset != gameAt) return false;
    return !game::LoadGame(game, in).found;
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
    {
        FileHandle file(ops_, ops_.OpenRead(fileName));
        if (!file.IsOpen() || !IndexDescribesFile(file.Fd(), *index, pgn->size)) return false;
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

bool GameDatabase::CopyRange(int fd, std::uint64_t begin, std::uint64_t end, BufferedWriter& target,
                             GameScanner* check, GameScanner* written) {
    std::vector<char> block(
        static_cast<std::size_t>(std::clamp<std::uint64_t>(end - begin, 1, 1 << 20)));
    for (std::uint64_t at = begin; at < end;) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), end - at));
        const long long got = ops_.ReadAt(fd, block.data(), want, at);
        if (got <= 0) return false;  // the file ended early or cannot be read
        const std::string_view bytes(block.data(), static_cast<std::size_t>(got));
        if (check) check->Feed(bytes);
        if (written) written->Feed(bytes);
        if (!target.Write(bytes)) return false;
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

    // What goes must read as exactly game n, and the whole file must still
    // hold the games where the index says (checked while it is copied);
    // otherwise games the index does not know would go with it.
    std::string dropped(static_cast<std::size_t>(tail - head), '\0');
    if (!dropped.empty() && ops_.ReadAt(fd, dropped.data(), dropped.size(), head) !=
                                static_cast<long long>(dropped.size()))
        return Fail(DatabaseError::CannotOpen);
    if (!DroppedBytesAreGame(dropped, index_.offsets[n - 1] - head)) {
        UpdateIndex(true);
        return Fail(DatabaseError::GameMismatch);
    }

    // The replacement keeps the empty line in front of the game it takes the
    // place of, and must itself be one game.
    std::string text;
    std::uint64_t replacementStart = 0;
    if (replacement) {
        text = WithLineEnds(*replacement, lineEnd);
        if (!EndsWithLineEnd(text)) text += lineEnd;
        if (head < index_.offsets[n - 1] && !text.starts_with("\n") && !text.starts_with("\r"))
            text.insert(0, lineEnd);
        const GameIndex games = BuildIndexOfText(text);
        if (games.GameCount() != 1) return Fail(DatabaseError::NotOwnGames);
        replacementStart = head + games.offsets[0];
    }
    // The new file must hold the other games where they were, moved by the
    // size of what changed, and the replacement in between: checked on the
    // bytes as they are written.
    std::vector<std::uint64_t> expected;
    for (std::int32_t k = 0; k < count; ++k) {
        const std::uint64_t offset = index_.offsets[static_cast<std::size_t>(k)];
        if (k < n - 1) expected.push_back(offset);
        if (k == n - 1 && replacement) expected.push_back(replacementStart);
        if (k > n - 1) expected.push_back(offset - tail + head + text.size());
    }

    // A database given through a symbolic link is rewritten where the link
    // points, and the link stays.
    const std::string target = ops_.ResolveLinks(fileName);
    const std::string temp = target == fileName ? *tempPath : target + "$$$";
    // A leftover copy (or a link planted under its name) goes first.
    ops_.Remove(temp);
    StartsCheck starts(index_.offsets), written(expected);
    GameScanner check(starts), output(written);
    BufferedWriter out(ops_, ops_.Create(temp, mode ? mode->mode : 0644));
    bool ok = out.Ok() && CopyRange(fd, 0, head, out, &check, &output);
    check.Feed(dropped);
    if (ok && replacement) {
        output.Feed(text);
        ok = out.Write(text);
    }
    if (ok && tail < pgnInfo_.size) ok = CopyRange(fd, tail, pgnInfo_.size, out, &check, &output);
    check.Finish();
    output.Finish();
    // The file as indexed, and the new file as it must be.
    const bool indexHolds = starts.Matches();
    const bool newFileHolds = written.Matches();
    ok = ok && indexHolds && newFileHolds && out.Finish();
    if (!ok) out.Abandon();
    source.Close();
    if (!ok || !ops_.Rename(temp, target)) {
        ops_.Remove(temp);
        if (!indexHolds) {
            UpdateIndex(true);
            return Fail(DatabaseError::GameMismatch);
        }
        if (!newFileHolds) return Fail(DatabaseError::NotOwnGames);
        return Fail(DatabaseError::CannotWrite);
    }
    ops_.SyncFolderOf(target);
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
    const std::string games = WithLineEnds(text, lineEnd);
    std::string bytes = endsWithLineEnd ? std::string() : lineEnd;
    // An empty line first, so that neither a comment left open nor a header
    // without movetext at the end of the file takes the new games in.
    if (info->size > 0 && !games.starts_with("\n") && !games.starts_with("\r")) bytes += lineEnd;
    bytes += games;
    if (!EndsWithLineEnd(bytes)) bytes += lineEnd;
    // Cuts what was written off again, so the file stays as it was.
    auto cutOff = [&] {
        FileHandle repair(ops_, ops_.OpenReadWrite(fileName));
        if (repair.IsOpen()) {
            ops_.Truncate(repair.Fd(), info->size);
            repair.Close();
        }
    };
    const bool written = ops_.Write(file.Fd(), bytes.data(), bytes.size()) && ops_.Sync(file.Fd());
    const bool closed = file.Close();
    if (!written || !closed) {
        cutOff();
        return Fail(DatabaseError::CannotWrite);
    }
    if (!onlyGrows) return UpdateIndex(true);
    const std::size_t before = index_.GameCount();
    const bool renewed = RenewIndex(index_);
    if (indexed_ && index_.GameCount() != before + BuildIndexOfText(games).GameCount()) {
        // The text did not become games of their own: reported, not kept.
        cutOff();
        UpdateIndex(true);
        return Fail(DatabaseError::NotOwnGames);
    }
    return renewed;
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
