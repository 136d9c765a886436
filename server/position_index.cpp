/*
 * Turns a PGN file into a binary index file and serves that file from a read-only mapping. A build
 * finds the games' offsets, reads the games on several threads into sorted parts, numbers the
 * distinct header texts and merges the parts while writing. Opening checks header, section places,
 * checksum and contents in that order, since each check leans on the ones before it. Writer and
 * reader must agree on block size, padding and sort order, as nothing is converted in between. A
 * freshly built file passes through the same checks as an old one.
 */
#include "position_index.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <map>
#include <queue>
#include <thread>
#include <tuple>
#include <unordered_map>

#include "database/file_ops.h"
#include "database/game_index.h"
#include "game/chess_game.h"
#include "game_reading.h"

namespace velmora::server {

namespace {

using Clock = std::chrono::steady_clock;

// Writer and reader both cut the bytes after the header into blocks of this size: 40 MiB make
// blocks of 16, 16 and 8 MiB. Another size gives other checksums, so files already written would
// be refused.
constexpr std::size_t ChecksumBlock = 16u << 20;
// Counted from the start of the file. A mapping starts on a page boundary, so an aligned file
// offset is an aligned address too.
constexpr std::uint64_t EntryAlignment = 16;

// The next multiple of `alignment`, which must not be 0: with 16, 33 becomes 48 and 48 stays 48.
std::uint64_t AlignUp(std::uint64_t value, std::uint64_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

// A count asked for is taken as it is, even above 8. The inner max is there because
// hardware_concurrency() may return 0 when the number is not known.
unsigned ThreadsFor(unsigned wanted) {
    if (wanted != 0) return wanted;
    return std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
}

// The checksum of bytes: the hash of the hashes of their 16 MiB blocks, so
// it can be worked out in parallel and while writing.
std::uint64_t CombineBlockHashes(const std::vector<std::uint64_t>& blocks) {
    return HashBytes(blocks.data(), blocks.size() * sizeof(std::uint64_t), 0xB10C);
}

// Threads draw block numbers from one shared counter and each hash goes into its own slot, so no
// lock is needed and the result does not depend on which thread took which block. The calling
// thread works too; with `threads` at 1 no other is started.
std::uint64_t ChecksumOf(const char* data, std::size_t size, unsigned threads) {
    const std::size_t blocks = (size + ChecksumBlock - 1) / ChecksumBlock;
    std::vector<std::uint64_t> hashes(blocks);
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t b; (b = next.fetch_add(1)) < blocks;) {
            const std::size_t begin = b * ChecksumBlock;
            // The block number is the seed, as it is in IndexWriter::Flush; the two must stay
            // alike or no file would pass. The last block may be shorter than the rest.
            hashes[b] = HashBytes(data + begin, std::min(ChecksumBlock, size - begin), b);
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();
    return CombineBlockHashes(hashes);
}

// The one order of entries: the parts are sorted by it, the merge keeps it, and Open refuses a
// file that breaks it. Key comes first so that the entries of one key lie together for
// EntriesWithKey.
bool EntryBefore(const PositionEntry& a, const PositionEntry& b) {
    if (a.key != b.key) return a.key < b.key;
    if (a.game != b.game) return a.game < b.game;
    return a.packed < b.packed;
}

// --- reading the games ---------------------------------------------------------

struct Part {
    // facts[i] and texts[i] are of the same game, the one numbered i above the part's first.
    std::vector<GameFacts> facts;  // text ids not yet filled in
    std::vector<GameTexts> texts;
    std::vector<PositionEntry> entries;
    bool readFailed = false;
};

// Reads the games numbered `first` up to but not including `last`, through a descriptor of its
// own. A game ends where the next begins, the last one at the end of the file: with offsets 0, 700
// and 1500 and a size of 2100, the lengths are 700, 800 and 600. After a failure the part stays
// incomplete with readFailed set, and BuildFromDatabase then drops the whole build.
void ReadGames(const std::string& pgnPath, const std::vector<std::uint64_t>& offsets,
               std::uint64_t pgnSize, std::size_t first, std::size_t last, Part& part,
               std::atomic<std::size_t>& done) {
    const int fd = ::open(pgnPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        part.readFailed = true;
        return;
    }
    game::ChessGame chessGame;
    GameReading reading;
    std::string text;
    for (std::size_t g = first; g < last; ++g) {
        const std::uint64_t begin = offsets[g];
        const std::uint64_t end = g + 1 < offsets.size() ? offsets[g + 1] : pgnSize;
        // The order matters: with end below begin the unsigned difference would wrap. The upper
        // bound is there because GameFacts keeps the length in 32 bits.
        if (end < begin || end - begin > 0xFFFFFFFFu || !ReadAt(fd, text, begin, end - begin)) {
            part.readFailed = true;
            break;
        }
        ReadGame(text, static_cast<std::uint32_t>(g), chessGame, reading);
        GameFacts facts = reading.facts;
        facts.offset = begin;
        facts.length = static_cast<std::uint32_t>(end - begin);
        part.facts.push_back(facts);
        part.texts.push_back(std::move(reading.texts));
        for (const LinePosition& position : reading.positions)
            part.entries.push_back(position.entry);
        // Relaxed is enough, as the number only feeds the progress note; the part itself is handed
        // over by the completion of the future.
        done.fetch_add(1, std::memory_order_relaxed);
    }
    ::close(fd);
    // Sorting happens here, on the worker's thread, so that WriteIndexFile only has to merge
    // finished runs.
    std::sort(part.entries.begin(), part.entries.end(), EntryBefore);
}

// --- writing the file ------------------------------------------------------------

// Writes in 16 MiB blocks and hashes each block as it goes.
class IndexWriter {
  public:
    // Writes go to the descriptor's current position, so the header must already have been
    // written.
    explicit IndexWriter(int fd) : fd_(fd) { buffer_.reserve(ChecksumBlock); }

    // Blocks are cut by position in the stream, whatever the sizes of the calls, which is what
    // lets ChecksumOf find the same blocks. With 15 MiB waiting, appending 3 MiB fills and flushes
    // one block and leaves 2 MiB. After a failed write further bytes are dropped and only Finish
    // tells.
    void Append(const void* data, std::size_t size) {
        const char* bytes = static_cast<const char*>(data);
        while (size > 0 && ok_) {
            const std::size_t take = std::min(size, ChecksumBlock - buffer_.size());
            buffer_.insert(buffer_.end(), bytes, bytes + take);
            bytes += take;
            size -= take;
            written_ += take;
            if (buffer_.size() == ChecksumBlock) Flush();
        }
    }
    // The alignment is that of the place in the file, so the header counts too: it has 144 bytes,
    // and with 21 written after it the place is 165, which 16 rounds to 176 by adding 11 zeros.
    // The padding is hashed like other bytes. `alignment` can be at most 64, the size of the
    // zeros.
    void PadTo(std::uint64_t alignment) {
        static const char zeros[64] = {};
        const std::uint64_t target = AlignUp(sizeof(IndexFileHeader) + written_, alignment);
        Append(zeros, target - sizeof(IndexFileHeader) - written_);
    }
    // Bytes written after the header.
    std::uint64_t Written() const { return written_; }
    // To be called once, after the last Append. An empty buffer is not flushed: when the data end
    // exactly on a block boundary, that would add the hash of an empty block, which ChecksumOf
    // does not have.
    bool Finish(std::uint64_t& checksum) {
        if (!buffer_.empty()) Flush();
        checksum = CombineBlockHashes(hashes_);
        return ok_;
    }

  private:
    void Flush() {
        // hashes_.size() is the number of this block, as the hash is pushed only afterwards.
        hashes_.push_back(HashBytes(buffer_.data(), buffer_.size(), hashes_.size()));
        std::size_t done = 0;
        while (done < buffer_.size() && ok_) {
            // A write may take only some of the bytes, so it goes on from where it stopped; one
            // interrupted by a signal is repeated.
            const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0)
                ok_ = false;
            else
                done += static_cast<std::size_t>(n);
        }
        buffer_.clear();
    }

    int fd_;
    std::vector<char> buffer_;
    std::vector<std::uint64_t> hashes_;
    // Bytes accepted so far, including those still in the buffer, so that offsets can be taken
    // between two flushes.
    std::uint64_t written_ = 0;
    bool ok_ = true;
};

// What the writer needs of all games. A game's number is its place in `facts`, and a text's id is
// its place in `texts`.
struct Built {
    std::vector<GameFacts> facts;
    std::vector<std::string> texts;
    std::vector<Part> parts;  // their sorted entries
    std::uint64_t pgnSize = 0;
    std::int64_t pgnModifiedNs = 0;
};

// Writes the header twice: first to take up its space, then again at offset 0 once offsets, counts
// and checksum are known. A file left half written still has a fileSize of 0 in its header, which
// Open refuses. False on any failed write; the caller removes the file.
bool WriteIndexFile(int fd, Built& built, std::size_t hotPositionGames) {
    IndexFileHeader header{};
    std::memcpy(header.magic, IndexMagic, sizeof IndexMagic);
    header.version = IndexVersion;
    header.headerBytes = sizeof header;
    header.pgnSize = built.pgnSize;
    header.pgnModifiedNs = built.pgnModifiedNs;
    header.games = built.facts.size();
    header.texts = built.texts.size();
    if (::write(fd, &header, sizeof header) != static_cast<ssize_t>(sizeof header)) return false;

    IndexWriter out(fd);
    // Each offset is taken right before the first Append of its section, and the sections follow
    // each other in the order Open expects.
    header.factsOffset = sizeof header + out.Written();
    out.Append(built.facts.data(), built.facts.size() * sizeof(GameFacts));
    header.textOffsetsOffset = sizeof header + out.Written();
    // Running sum of the lengths: texts of 5 and 3 bytes give the offsets 0, 5 and 8. The extra
    // one at the end lets the last text find its end like the others.
    std::uint64_t at = 0;
    for (const std::string& text : built.texts) {
        out.Append(&at, sizeof at);
        at += text.size();
    }
    out.Append(&at, sizeof at);
    header.textBytes = at;
    header.textBytesOffset = sizeof header + out.Written();
    for (const std::string& text : built.texts) out.Append(text.data(), text.size());
    out.PadTo(EntryAlignment);
    header.entriesOffset = sizeof header + out.Written();

    // The parts' sorted runs merged into one.
    using Head = std::pair<const PositionEntry*, const PositionEntry*>;
    // A priority_queue keeps its greatest element on top, so the comparison is turned round to
    // bring the smallest entry there.
    auto later = [](const Head& a, const Head& b) { return EntryBefore(*b.first, *a.first); };
    std::priority_queue<Head, std::vector<Head>, decltype(later)> heads(later);
    for (const Part& part : built.parts)
        if (!part.entries.empty())
            heads.push({part.entries.data(), part.entries.data() + part.entries.size()});
    // Written a key at a time; the keys of many games get their tree counted.
    std::vector<PositionEntry> group;
    // Groups arrive in ascending key order, so this list comes out sorted, as the binary search in
    // IsHot needs.
    std::vector<std::uint64_t> hotKeys;
    std::vector<HotMove> hotMoves;
    std::uint64_t entries = 0;
    // Ends the group of one key: writes its entries and, if there are enough of them, counts its
    // tree. What is compared is the number of entries, so a game with two entries under the key
    // counts twice towards the threshold.
    const auto flush = [&] {
        if (group.empty()) return;
        out.Append(group.data(), group.size() * sizeof(PositionEntry));
        entries += group.size();
        if (group.size() >= hotPositionGames) {
            hotKeys.push_back(group.front().key);
            // The map's order of state, check and move, within ascending keys, is the very order
            // HotMovesOf searches by. Entries of games that stop here are left out, so a hot key
            // can end up with no moves at all.
            std::map<std::tuple<std::uint16_t, std::uint8_t, std::uint16_t>, MoveCounts> tree;
            for (const PositionEntry& e : group)
                if (e.Move() != NoNextMove)
                    tree[{e.State(), e.Check(), e.Move()}].Count(built.facts[e.game]);
            for (const auto& [where, counts] : tree) {
                HotMove hot;
                hot.key = group.front().key;
                std::tie(hot.state, hot.check, hot.move) = where;
                hot.counts = counts;
                hotMoves.push_back(hot);
            }
        }
        group.clear();
    };
    // Takes the smallest head, moves its run on by one entry and puts the run back unless it is
    // used up. With p parts each entry costs about log p comparisons, and only the group of one
    // key is copied in memory.
    while (!heads.empty()) {
        Head head = heads.top();
        heads.pop();
        if (!group.empty() && group.front().key != head.first->key) flush();
        group.push_back(*head.first);
        if (++head.first != head.second) heads.push(head);
    }
    // The last group has no following key to end it.
    flush();
    header.entries = entries;
    // Open works out this place with the same rounding, so the two must be changed together.
    out.PadTo(8);
    header.hotKeys = hotKeys.size();
    header.hotKeysOffset = sizeof header + out.Written();
    out.Append(hotKeys.data(), hotKeys.size() * sizeof(std::uint64_t));
    header.hotMoves = hotMoves.size();
    header.hotMovesOffset = sizeof header + out.Written();
    out.Append(hotMoves.data(), hotMoves.size() * sizeof(HotMove));
    header.fileSize = sizeof header + out.Written();
    // The last block may still be in the buffer, so the checksum is known only after Finish and
    // the header has to come after it.
    if (!out.Finish(header.checksum)) return false;
    if (::pwrite(fd, &header, sizeof header, 0) != static_cast<ssize_t>(sizeof header))
        return false;
    // The data must be on disk before the caller renames the file, or after a crash the index's
    // name could stand for a file without its contents.
    return ::fsync(fd) == 0;
}

// Finds the games, reads them in parallel and joins the parts into one list of facts and one table
// of texts. On failure nothing is returned and `why` is set; a single part that could not be read
// fails the build as a whole.
std::optional<Built> BuildFromDatabase(const std::string& pgnPath, const IndexBuildOptions& options,
                                       std::string& why) {
    auto& ops = database::SystemFileOps();
    const auto info = ops.Stat(pgnPath);
    if (!info) {
        why = "cannot read " + pgnPath;
        return std::nullopt;
    }
    const unsigned threads = ThreadsFor(options.threads);
    database::BuildOptions scan;
    scan.threads = threads;
    const database::IndexBuild games =
        database::BuildIndex(ops, pgnPath, {}, ~std::uint64_t{0}, scan);
    if (games.status != database::IndexBuildStatus::Ok) {
        why = "cannot read " + pgnPath;
        return std::nullopt;
    }
    const std::vector<std::uint64_t>& offsets = games.index.offsets;
    const std::size_t count = offsets.size();
    // Game numbers are kept in 32 bits; Open has the same upper limit.
    if (count > 0xFFFFFFFEu) {
        why = "too many games in " + pgnPath;
        return std::nullopt;
    }
    Built built;
    built.pgnSize = games.pgnSize;
    // Taken before the games are read, so a file modified during the build no longer matches the
    // time stored here.
    built.pgnModifiedNs = info->modifiedNs;
    // One part for every 64 games, within 1 and the number of threads: 200 games on 8 threads make
    // 3 parts, 50 games make 1. The 3 parts then cover games 0-65, 66-132 and 133-199, with no gap
    // between them.
    const std::size_t parts = std::max<std::size_t>(1, std::min<std::size_t>(threads, count / 64));
    built.parts.resize(parts);
    std::atomic<std::size_t> done{0};
    // Declared after the data the workers refer to, so it is destroyed first: should get() throw,
    // the remaining futures wait for their threads while those data still exist.
    std::vector<std::future<void>> running;
    for (std::size_t i = 0; i < parts; ++i)
        running.push_back(std::async(
            std::launch::async, ReadGames, std::cref(pgnPath), std::cref(offsets), games.pgnSize,
            count * i / parts, count * (i + 1) / parts, std::ref(built.parts[i]), std::ref(done)));
    auto lastReport = Clock::now();
    for (auto& r : running) {
        // Wakes five times a second but logs at most once in ten seconds. The count covers all
        // parts, though the wait is for one of them.
        while (r.wait_for(std::chrono::milliseconds(200)) != std::future_status::ready) {
            if (options.log && Clock::now() - lastReport > std::chrono::seconds(10)) {
                lastReport = Clock::now();
                options.log(pgnPath + ": " + std::to_string(done.load()) + " of " +
                            std::to_string(count) + " games read");
            }
        }
        // Also throws here what a worker may have thrown.
        r.get();
    }
    std::unordered_map<std::string, std::uint32_t> ids;
    // Gives equal texts one id, in order of first appearance: "a", "b", "a" get 0, 1, 0. The id is
    // the size of the table before the text is pushed, thus its future place. An empty text is not
    // stored and gets NoText.
    const auto intern = [&](std::string& text) -> std::uint32_t {
        if (text.empty()) return NoText;
        const auto [it, added] =
            ids.try_emplace(text, static_cast<std::uint32_t>(built.texts.size()));
        if (added) built.texts.push_back(text);
        return it->second;
    };
    built.facts.reserve(count);
    // Parts go in file order, so game g lands at built.facts[g]; the game numbers in the entries
    // depend on that.
    for (Part& part : built.parts) {
        if (part.readFailed) {
            why = "cannot read " + pgnPath;
            return std::nullopt;
        }
        for (std::size_t g = 0; g < part.facts.size(); ++g) {
            GameFacts facts = part.facts[g];
            GameTexts& texts = part.texts[g];
            facts.white = intern(texts.white);
            facts.black = intern(texts.black);
            facts.site = intern(texts.site);
            facts.event = intern(texts.event);
            facts.date = intern(texts.date);
            built.facts.push_back(facts);
        }
        // Already copied into `built`; only the entries are still needed, for the merge.
        part.facts.clear();
        part.texts.clear();
    }
    return built;
}

}  // namespace

// --- the view ----------------------------------------------------------------------

PositionIndex::~PositionIndex() {
    // Every view and pointer handed out ends with this. An index that fails its checks in Open is
    // unmapped here as well.
    if (map_) ::munmap(map_, size_);
}

// An id outside the table gives an empty view. Otherwise the view points into the mapping and must
// not outlive the index.
std::string_view PositionIndex::Text(std::uint32_t id) const {
    if (id >= texts_) return {};
    return std::string_view(textBytes_ + textOffsets_[id], textOffsets_[id + 1] - textOffsets_[id]);
}

// Two binary searches, the second starting from the first's result. An unknown key gives an empty
// range, both ends at the place where it would be.
std::pair<const PositionEntry*, const PositionEntry*> PositionIndex::EntriesWithKey(
    std::uint64_t key) const {
    const PositionEntry* begin = entryData_;
    const PositionEntry* end = entryData_ + entries_;
    const PositionEntry* lo = std::lower_bound(
        begin, end, key, [](const PositionEntry& e, std::uint64_t k) { return e.key < k; });
    const PositionEntry* hi = std::upper_bound(
        lo, end, key, [](std::uint64_t k, const PositionEntry& e) { return k < e.key; });
    return {lo, hi};
}

std::unique_ptr<PositionIndex> PositionIndex::Open(const std::string& indexPath,
                                                   std::uint64_t pgnSize,
                                                   std::int64_t pgnModifiedNs, std::string& why) {
    const int fd = ::open(indexPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = "no index file";
        return nullptr;
    }
    struct stat st {};
    // The header is copied out of the mapping below, so the file must hold at least that much.
    if (::fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(sizeof(IndexFileHeader))) {
        ::close(fd);
        why = "the index file is too short";
        return nullptr;
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    // The mapping stays valid after the descriptor is closed, and even after the file is unlinked,
    // which OpenOrBuildIndex uses for its scratch file.
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED) {
        why = "the index file cannot be mapped";
        return nullptr;
    }
    // From here on the object owns the mapping, so every failed check below unmaps it by
    // returning.
    std::unique_ptr<PositionIndex> index(new PositionIndex());
    index->map_ = map;
    index->size_ = size;
    const char* bytes = static_cast<const char*>(map);
    IndexFileHeader h;
    std::memcpy(&h, bytes, sizeof h);

    const auto fail = [&](const char* reason) {
        why = reason;
        return nullptr;
    };
    if (std::memcmp(h.magic, IndexMagic, sizeof IndexMagic) != 0) return fail("not an index file");
    // The header's size is compared too, as the structure is read byte for byte.
    if (h.version != IndexVersion || h.headerBytes != sizeof h)
        return fail("an index file of another version");
    if (h.pgnSize != pgnSize || h.pgnModifiedNs != pgnModifiedNs)
        return fail("the database changed since it was indexed");
    // Sizes and places: each part where the next begins, nothing outside the file.
    const std::uint64_t limit = size;
    // Whether `count` items of `each` bytes fit from `offset` on. It divides because count * each
    // could overflow: with a limit of 1000, offset 200 and items of 16 bytes, at most 50 fit. The
    // offset is tested first so that the subtraction cannot wrap.
    const auto fits = [&](std::uint64_t offset, std::uint64_t count, std::uint64_t each) {
        return offset <= limit && (each == 0 || count <= (limit - offset) / each);
    };
    // The order of these tests counts: each section is shown to fit before its size is multiplied
    // out to find the next one, and `texts` is bounded before 1 is added to it.
    if (h.fileSize != size || h.factsOffset != sizeof h ||
        !fits(h.factsOffset, h.games, sizeof(GameFacts)) ||
        h.textOffsetsOffset != h.factsOffset + h.games * sizeof(GameFacts) || h.texts >= limit ||
        !fits(h.textOffsetsOffset, h.texts + 1, sizeof(std::uint64_t)) ||
        h.textBytesOffset != h.textOffsetsOffset + (h.texts + 1) * sizeof(std::uint64_t) ||
        !fits(h.textBytesOffset, h.textBytes, 1) ||
        h.entriesOffset != AlignUp(h.textBytesOffset + h.textBytes, EntryAlignment) ||
        !fits(h.entriesOffset, h.entries, sizeof(PositionEntry)) ||
        h.hotKeysOffset != AlignUp(h.entriesOffset + h.entries * sizeof(PositionEntry), 8) ||
        !fits(h.hotKeysOffset, h.hotKeys, sizeof(std::uint64_t)) ||
        h.hotMovesOffset != h.hotKeysOffset + h.hotKeys * sizeof(std::uint64_t) ||
        !fits(h.hotMovesOffset, h.hotMoves, sizeof(HotMove)) ||
        h.hotMovesOffset + h.hotMoves * sizeof(HotMove) != size)
        return fail("the index file's parts do not fit together");
    if (h.games > 0xFFFFFFFEu || h.texts > 0xFFFFFFFEu) return fail("the index file is damaged");
    const unsigned threads = ThreadsFor(0);
    // Reads the whole file once, before any of its contents are used.
    if (ChecksumOf(bytes + sizeof h, size - sizeof h, threads) != h.checksum)
        return fail("the index file is damaged (checksum)");

    // Typed pointers straight into the mapping, set only now that the places are known to lie
    // inside it. The checks below already use them, IsHot among them.
    index->facts_ = reinterpret_cast<const GameFacts*>(bytes + h.factsOffset);
    index->games_ = h.games;
    index->textOffsets_ = reinterpret_cast<const std::uint64_t*>(bytes + h.textOffsetsOffset);
    index->textBytes_ = bytes + h.textBytesOffset;
    index->texts_ = h.texts;
    index->entryData_ = reinterpret_cast<const PositionEntry*>(bytes + h.entriesOffset);
    index->entries_ = h.entries;
    index->hotKeys_ = reinterpret_cast<const std::uint64_t*>(bytes + h.hotKeysOffset);
    index->hotKeyCount_ = h.hotKeys;
    index->hotMoves_ = reinterpret_cast<const HotMove*>(bytes + h.hotMovesOffset);
    index->hotMoveCount_ = h.hotMoves;

    // The contents hold too (a file that was written wrongly but hashed well).
    if (index->textOffsets_[0] != 0 || index->textOffsets_[h.texts] != h.textBytes)
        return fail("the index file's texts are damaged");
    // Starting at 0, ending at textBytes and never falling, each offset lies within the text
    // bytes, so Text() needs to check the id alone.
    for (std::size_t t = 0; t < h.texts; ++t)
        if (index->textOffsets_[t] > index->textOffsets_[t + 1])
            return fail("the index file's texts are damaged");
    for (std::size_t g = 0; g < h.games; ++g) {
        const GameFacts& f = index->facts_[g];
        for (const std::uint32_t id : {f.white, f.black, f.site, f.event, f.date})
            if (id != NoText && id >= h.texts) return fail("the index file's games are damaged");
        // The offset is tested before it is subtracted, so pgnSize - f.offset cannot wrap.
        if (f.offset > pgnSize || f.length > pgnSize - f.offset || f.result > 3)
            return fail("the index file's games are damaged");
    }
    // Only a step backwards is refused, equal neighbours pass. The game number is checked so that
    // Facts() can be called with it unchecked.
    for (std::size_t e = 0; e < h.entries; ++e) {
        const PositionEntry& entry = index->entryData_[e];
        if (entry.game >= h.games || (e > 0 && EntryBefore(entry, index->entryData_[e - 1])))
            return fail("the index file's positions are damaged");
    }
    // Strictly ascending, so a repeated key is refused. This comes before the moves because IsHot
    // searches these keys.
    for (std::size_t k = 1; k < h.hotKeys; ++k)
        if (index->hotKeys_[k - 1] >= index->hotKeys_[k])
            return fail("the index file's trees are damaged");
    const auto hotOrder = [](const HotMove& a) {
        return std::tie(a.key, a.state, a.check, a.move);
    };
    // Strict order also means one row at most per key, state, check and move.
    for (std::size_t m = 0; m < h.hotMoves; ++m) {
        const HotMove& hot = index->hotMoves_[m];
        const MoveCounts& c = hot.counts;
        if (!index->IsHot(hot.key) ||
            (m > 0 && hotOrder(index->hotMoves_[m - 1]) >= hotOrder(hot)) || c.whiteWins < 0 ||
            c.draws < 0 || c.blackWins < 0 || c.whiteEloGames < 0 || c.blackEloGames < 0 ||
            c.ratedGames < 0 || c.Games() > static_cast<std::int64_t>(h.games))
            return fail("the index file's trees are damaged");
    }
    return index;
}

// Tells apart the two reasons for an empty range from HotMovesOf: a hot key without moves was
// counted, a key that is not hot was not.
bool PositionIndex::IsHot(std::uint64_t key) const {
    return std::binary_search(hotKeys_, hotKeys_ + hotKeyCount_, key);
}

// The move is left out of the comparison, so the range spans all moves of the position, in
// ascending order.
std::pair<const HotMove*, const HotMove*> PositionIndex::HotMovesOf(std::uint64_t key,
                                                                    std::uint16_t state,
                                                                    std::uint8_t check) const {
    const auto where = [](const HotMove& m) { return std::make_tuple(m.key, m.state, m.check); };
    const auto wanted = std::make_tuple(key, state, check);
    const HotMove* begin = hotMoves_;
    const HotMove* end = hotMoves_ + hotMoveCount_;
    const HotMove* lo = std::lower_bound(
        begin, end, wanted, [&](const HotMove& m, const auto& w) { return where(m) < w; });
    const HotMove* hi = std::upper_bound(
        lo, end, wanted, [&](const auto& w, const HotMove& m) { return w < where(m); });
    return {lo, hi};
}

// Without a folder, "a.pgn" gives "a.pgs", "A.PGN" gives "A.PGs" and "a.txt" gives "a.txt.pgs".
// With a folder, the hash of the full path keeps databases of the same name from different
// directories apart.
std::string IndexPathOf(const std::string& pgnPath, const std::string& indexFolder) {
    if (indexFolder.empty()) {
        std::string path = pgnPath;
        const std::string_view ext =
            std::string_view(path).substr(path.size() >= 4 ? path.size() - 4 : 0);
        if (ext.size() == 4 && ext[0] == '.' && (ext[1] == 'p' || ext[1] == 'P') &&
            (ext[2] == 'g' || ext[2] == 'G') && (ext[3] == 'n' || ext[3] == 'N')) {
            path.back() = 's';
            return path;
        }
        return path + ".pgs";
    }
    std::error_code error;
    const std::string absolute = std::filesystem::absolute(pgnPath, error).string();
    // Sixteen hexadecimal digits and the terminating zero.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx",
                  static_cast<unsigned long long>(HashBytes(absolute.data(), absolute.size())));
    return (std::filesystem::path(indexFolder) /
            (std::filesystem::path(pgnPath).stem().string() + "-" + hash + ".pgs"))
        .string();
}

// Tries the file at `indexPath` first and builds only if that is refused. The outcome stays Failed
// on every early return and is set only once an index is open.
IndexOpening OpenOrBuildIndex(const std::string& pgnPath, const std::string& indexPath,
                              const IndexBuildOptions& options) {
    IndexOpening opening;
    const auto info = database::SystemFileOps().Stat(pgnPath);
    if (!info) {
        opening.note = "cannot read " + pgnPath;
        return opening;
    }
    std::string why;
    opening.index = PositionIndex::Open(indexPath, info->size, info->modifiedNs, why);
    if (opening.index) {
        opening.outcome = IndexOutcome::Reused;
        return opening;
    }
    // Stays in place when the build succeeds, so the caller can tell why the old file was not
    // used.
    opening.note = why;
    std::string failure;
    auto built = BuildFromDatabase(pgnPath, options, failure);
    if (!built) {
        opening.note = failure;
        return opening;
    }
    // Written beside the database through a temporary file; where that
    // cannot be, into a scratch file that only this process keeps.
    std::string temporary = indexPath + ".tmp-XXXXXX";
    // mkstemp writes the name it chose over the X's, so the string must be writable. Lying in the
    // same directory, the file can later be renamed without crossing file systems.
    int fd = ::mkstemp(temporary.data());
    bool scratch = false;
    if (fd < 0) {
        temporary = (std::filesystem::temp_directory_path() / "velmora-index-XXXXXX").string();
        fd = ::mkstemp(temporary.data());
        scratch = true;
    }
    if (fd < 0) {
        opening.note = "cannot write an index file";
        return opening;
    }
    ::fchmod(fd, 0644);
    const bool written =
        WriteIndexFile(fd, *built, std::max<std::size_t>(1, options.hotPositionGames));
    ::close(fd);
    // Frees the games and entries before the new file is mapped and checked.
    built.reset();
    if (!written) {
        ::unlink(temporary.c_str());
        opening.note = "cannot write " + (scratch ? temporary : indexPath);
        return opening;
    }
    std::string target = temporary;
    // Replaces an older index in one step; a process that has the old file mapped keeps its
    // contents. If the rename fails the outcome is Failed: the scratch file is only for when no
    // temporary could be created here.
    if (!scratch && ::rename(temporary.c_str(), indexPath.c_str()) == 0) {
        target = indexPath;
    } else if (!scratch) {
        ::unlink(temporary.c_str());
        opening.note = "cannot write " + indexPath;
        return opening;
    }
    // Checked against the size and time from before the build, so an index of a database that was
    // modified in between is refused.
    opening.index = PositionIndex::Open(target, info->size, info->modifiedNs, why);
    // The mapping keeps the data alive; the space is given back when the index is destroyed.
    if (scratch) ::unlink(target.c_str());
    if (!opening.index) {
        opening.note = "the new index cannot be read: " + why;
        return opening;
    }
    opening.outcome = scratch ? IndexOutcome::Scratch : IndexOutcome::Built;
    return opening;
}

}  // namespace velmora::server
