// Building an index by reading the PGN file once: in one pass, or for a
// large file in chunks read by several threads and joined in file order.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "database/game_index.h"
#include "database/game_scanner.h"
#include "database/index_sink.h"
#include "database/tag_line.h"

namespace velmora::database {

namespace {

constexpr std::size_t BlockSize = 4 << 20;

bool Cancelled(const std::atomic<bool>* cancel) {
    return cancel && cancel->load(std::memory_order_relaxed);
}

// Feeds data[from, to) of the file to the scanner. False on a read error or
// when the file ends early.
bool FeedRange(FileOps& ops, int fd, std::uint64_t from, std::uint64_t to, GameScanner& scanner,
               std::atomic<std::uint64_t>& done, const std::atomic<bool>* cancel) {
    std::vector<char> block(
        static_cast<std::size_t>(std::clamp<std::uint64_t>(to - from, 1, BlockSize)));
    for (std::uint64_t at = from; at < to;) {
        if (Cancelled(cancel)) return false;
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), to - at));
        const long long got = ops.ReadAt(fd, block.data(), want, at);
        if (got <= 0) return false;
        scanner.Feed(std::string_view(block.data(), static_cast<std::size_t>(got)));
        at += static_cast<std::uint64_t>(got);
        done += static_cast<std::uint64_t>(got);
    }
    return true;
}

bool FitsEntries(const GameIndex& index, std::uint64_t maxEntry) {
    const std::uint64_t count = index.offsets.size();
    return count == 0 || index.offsets.back() + count + 1 <= maxEntry;
}

// Scans the file from `from` (0 or the start of a game) to its end, adding
// what it finds to `index`.
IndexBuild Scan(FileOps& ops, const std::string& pgnPath, GameIndex index, std::uint64_t from,
                const ProgressFn& progress, std::uint64_t maxEntry,
                const std::atomic<bool>* cancel = nullptr) {
    IndexBuild build;
    build.index = std::move(index);
    FileHandle file(ops, ops.OpenRead(pgnPath));
    if (!file.IsOpen()) return build;
    const auto info = ops.StatOpen(file.Fd());
    if (!info) return build;
    build.pgnSize = info->size;
    // Every entry is at least its offset + 2; refuse before reading when the
    // file alone is too long for that.
    if (info->size > maxEntry) {
        build.status = IndexBuildStatus::TooLarge;
        return build;
    }
    IndexSink sink(build.index);
    GameScanner scanner(sink, from);
    // No larger than the file: small files are opened and indexed often.
    std::vector<char> block(static_cast<std::size_t>(
        std::clamp<std::uint64_t>(info->size > from ? info->size - from : 1, 1, BlockSize)));
    std::uint64_t done = from;
    for (;;) {
        if (Cancelled(cancel)) {
            build.status = IndexBuildStatus::Cancelled;
            build.index = GameIndex();
            return build;
        }
        const long long got = ops.ReadAt(file.Fd(), block.data(), block.size(), done);
        if (got < 0) return build;
        if (got == 0) break;
        scanner.Feed(std::string_view(block.data(), static_cast<std::size_t>(got)));
        done += static_cast<std::uint64_t>(got);
        if (progress) progress(done, std::max(done, info->size));
    }
    scanner.Finish();
    build.pgnSize = done;
    build.status =
        FitsEntries(build.index, maxEntry) ? IndexBuildStatus::Ok : IndexBuildStatus::TooLarge;
    return build;
}

bool IsLineEnd(char c) {
    return c == '\n' || c == '\r';
}

// The first line start in [from, limit) that holds a real tag line right
// after an empty line: most likely where a game begins. 0 when none is near.
std::uint64_t LikelyGameStart(FileOps& ops, int fd, std::uint64_t from, std::uint64_t limit) {
    if (from < 3) return 0;
    const std::uint64_t end = std::min(limit, from + (1u << 20));
    std::string window(static_cast<std::size_t>(end - (from - 3)), '\0');
    const long long got = ops.ReadAt(fd, window.data(), window.size(), from - 3);
    if (got <= 0) return 0;
    window.resize(static_cast<std::size_t>(got));
    for (std::size_t p = 3; p < window.size(); ++p) {
        if (window[p] != '[') continue;
        const char before = window[p - 1];
        if (!IsLineEnd(before)) continue;
        // The line before must be empty: a line end right in front of the
        // one that ends it (CR LF counting as one).
        std::size_t q = p - 1;
        if (before == '\n' && window[q - 1] == '\r') --q;
        if (!IsLineEnd(window[q - 1])) continue;
        std::size_t lineEnd = p;
        while (lineEnd < window.size() && !IsLineEnd(window[lineEnd])) ++lineEnd;
        if (lineEnd == window.size()) break;
        TagLine tag;
        if (ParseTagLine(std::string_view(window).substr(p, lineEnd - p), tag)) return from - 3 + p;
    }
    return 0;
}

struct Chunk {
    std::uint64_t begin = 0, end = 0;
    GameIndex index;
    bool read = false;
    bool plainAtEnd = false;  // the scanner stood in plain movetext at `end`
};

void ScanChunk(FileOps& ops, int fd, bool last, Chunk& chunk, std::atomic<std::uint64_t>& done,
               const std::atomic<bool>* cancel) {
    IndexSink sink(chunk.index);
    GameScanner scanner(sink, chunk.begin);
    chunk.read = FeedRange(ops, fd, chunk.begin, chunk.end, scanner, done, cancel);
    chunk.plainAtEnd = scanner.InPlainMovetext();
    if (last) scanner.Finish();
}

}  // namespace

IndexBuild BuildIndex(FileOps& ops, const std::string& pgnPath, const ProgressFn& progress,
                      std::uint64_t maxEntry, const BuildOptions& options) {
    unsigned threads = options.threads;
    if (threads == 0) threads = std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
    const auto info = ops.Stat(pgnPath);
    const std::uint64_t minChunk = std::max<std::uint64_t>(options.minChunk, 1024);
    if (!info || threads < 2 || info->size < 2 * minChunk || info->size > maxEntry)
        return Scan(ops, pgnPath, GameIndex(), 0, progress, maxEntry, options.cancel);

    FileHandle file(ops, ops.OpenRead(pgnPath));
    if (!file.IsOpen()) return IndexBuild();
    const auto opened = ops.StatOpen(file.Fd());
    if (!opened) return IndexBuild();
    const std::uint64_t size = opened->size;
    const auto parts = static_cast<unsigned>(std::min<std::uint64_t>(threads, size / minChunk));
    std::vector<Chunk> chunks;
    chunks.push_back({});
    for (unsigned i = 1; i < parts; ++i) {
        const std::uint64_t nominal = size * i / parts;
        const std::uint64_t start = LikelyGameStart(ops, file.Fd(), nominal, size);
        if (start <= chunks.back().begin) continue;
        chunks.back().end = start;
        chunks.push_back({});
        chunks.back().begin = start;
    }
    chunks.back().end = size;

    std::atomic<std::uint64_t> done{0};
    std::vector<std::future<void>> running;
    for (std::size_t i = 0; i < chunks.size(); ++i)
        running.push_back(std::async(std::launch::async, ScanChunk, std::ref(ops), file.Fd(),
                                     i + 1 == chunks.size(), std::ref(chunks[i]), std::ref(done),
                                     options.cancel));
    for (auto& r : running) {
        while (r.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
            if (progress) progress(done.load(), size);
        r.get();
    }
    if (Cancelled(options.cancel)) {
        IndexBuild cancelled;
        cancelled.status = IndexBuildStatus::Cancelled;
        return cancelled;
    }
    if (progress) progress(size, size);

    // A chunk is taken as read only when the one before ended in plain
    // movetext; otherwise (a comment left open, a game without moves) the
    // file is read again in one pass, so the result never depends on where
    // it was cut.
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        if (!chunks[i].read) return IndexBuild();
        if (i + 1 < chunks.size() && !chunks[i].plainAtEnd)
            return Scan(ops, pgnPath, GameIndex(), 0, progress, maxEntry, options.cancel);
    }
    IndexBuild build;
    build.index = std::move(chunks.front().index);
    std::unordered_set<std::string> players(build.index.players.begin(), build.index.players.end());
    std::unordered_set<std::string> events(build.index.events.begin(), build.index.events.end());
    for (std::size_t i = 1; i < chunks.size(); ++i) {
        GameIndex& part = chunks[i].index;
        build.index.offsets.insert(build.index.offsets.end(), part.offsets.begin(),
                                   part.offsets.end());
        for (std::string& p : part.players)
            if (players.insert(p).second) build.index.players.push_back(std::move(p));
        for (std::string& e : part.events)
            if (events.insert(e).second) build.index.events.push_back(std::move(e));
    }
    build.pgnSize = size;
    build.status =
        FitsEntries(build.index, maxEntry) ? IndexBuildStatus::Ok : IndexBuildStatus::TooLarge;
    return build;
}

IndexBuild ExtendIndex(FileOps& ops, const std::string& pgnPath, GameIndex index,
                       const ProgressFn& progress, std::uint64_t maxEntry) {
    // A scan that starts at a game's first tag line is in the same state
    // there as a scan from the file start, so only the last game (which may
    // have gone on) and what follows it need reading.
    std::uint64_t from = 0;
    if (!index.offsets.empty()) {
        from = index.offsets.back();
        index.offsets.pop_back();
    } else {
        index = GameIndex();
    }
    return Scan(ops, pgnPath, std::move(index), from, progress, maxEntry);
}

}  // namespace velmora::database
