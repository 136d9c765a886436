/*
 * Moves single games between a database and the game record, and reads the headers of many games
 * at once. Loading takes the text of one game from the database and parses it in memory; saving,
 * replacing and deleting hand formatted text, or none, to the database, which does the writing.
 * The full listing and the local search share one sliding-window reader driven by the index
 * offsets, with its own file handle, so the database's PGN stream is not moved. The search may run
 * that reader on several threads, each over its own range of games.
 */
#include "database/game_io.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

#include "database/search_fields.h"
#include "game/game_bounds.h"
#include "game/pgn_line_reader.h"
#include "game/pgn_writer.h"

namespace velmora::database {

namespace {

// True when what the reader left of a game is only blank lines and
// comments (a note standing before the next game belongs to no move).
bool NothingLeftButComments(game::PgnLineReader& in) {
    std::string line;
    // Kept across lines, because a brace comment may span several. A '%' line is skipped only
    // outside a comment; inside one it is comment text and may hold the closing brace. A comment
    // that is never closed also counts as nothing left.
    bool inComment = false;
    while (in.ReadLine(line)) {
        if (!inComment && !line.empty() && line[0] == '%') continue;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (inComment) {
                inComment = c != '}';
            } else if (c == '{') {
                inComment = true;
            } else if (c == ';') {
                break;
            } else if (c != ' ' && c != '\t') {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

game::LoadResult LoadGame(GameDatabase& db, game::ChessGame& game, std::int32_t n,
                          const game::LoadOptions& options) {
    game::LoadResult result;
    const auto text = db.GameText(n);
    if (!text) {
        // The caller's game is emptied, but the database's current game stays what it was.
        game.NewGame();
        result.found = false;
        result.ok = false;
        result.error = "there is no game " + std::to_string(n);
        return result;
    }
    db.currentGame = n;
    game::PgnLineReader in(*text);
    result = game::LoadGame(game, in, options);
    // The reader counts from the start of this game's text; adding the game's own offset makes the
    // position one in the file.
    result.gameOffset += db.Index().offsets[static_cast<std::size_t>(n - 1)];
    // Checked only after a successful load, so an earlier error message is not overwritten.
    if (result.ok && !NothingLeftButComments(in)) {
        result.ok = false;
        result.error = "line " + std::to_string(in.LineNumber()) +
                       ": text after the end of the game was not read";
    }
    return result;
}

bool ReadGameHeader(GameDatabase& db, std::int32_t n, game::GameHeader& header) {
    const auto text = db.GameText(n);
    if (!text) return false;
    game::PgnLineReader in(*text);
    game::ReadHeader(in, header);
    return true;
}

bool SaveGame(GameDatabase& db, const game::ChessGame& game) {
    return db.AppendText(game::FormatGame(game));
}

bool ReplaceGame(GameDatabase& db, std::int32_t n, const game::ChessGame& game) {
    return db.RewriteDatabase(n, game::FormatGame(game));
}

bool DeleteGame(GameDatabase& db, std::int32_t n) {
    // No replacement text means that the game is dropped.
    return db.RewriteDatabase(n, std::nullopt);
}

namespace {

// Whether the tag lines at the start of `text` end inside it: some line
// after them, ended by a line end, starts the movetext.
bool HeaderEndsWithin(std::string_view text) {
    std::size_t at = 0;
    for (;;) {
        const std::size_t end = text.find_first_of("\r\n", at);
        // The last piece has no line end and may be a line cut in the middle, so it proves nothing
        // about where the header ends.
        if (end == std::string_view::npos) return false;
        const std::string_view t = game::TrimPgnBlanks(text.substr(at, end - at));
        if (!t.empty() && t[0] != '[' && t[0] != '%') return true;
        // For CR LF this steps to the LF, which gives one empty line more; empty lines are
        // skipped, so both line ends need no special case.
        at = end + 1;
    }
}

// Reads the headers of games first ... last - 1 (0-based) from a window that
// slides over the file in large blocks; a header longer than MaxHeader is
// read up to it. `done` counts the bytes read.
void VisitRange(FileOps& ops, int fd, const std::vector<std::uint64_t>& offsets, std::uint64_t size,
                std::size_t first, std::size_t last, std::atomic<std::uint64_t>& done,
                const std::function<bool(std::int32_t, const game::GameHeader&)>& visit) {
    constexpr std::uint64_t MaxHeader = 1 << 20;
    // Bytes are carried over only when the wanted part, at most 1 MiB, reaches past the window, so
    // less than 1 MiB is carried. In the 9 MiB buffer that leaves more than 8 MiB free for each
    // refill.
    constexpr std::size_t Block = 8 << 20;
    // The window [windowStart, windowEnd) of the file sits at the front of
    // the buffer; what is still needed moves to the front before reading on.
    std::vector<char> buffer(Block + MaxHeader);
    std::uint64_t windowStart = 0;
    std::uint64_t windowEnd = 0;
    bool atEnd = false;
    game::GameHeader header;
    for (std::size_t k = first; k < last; ++k) {
        const std::uint64_t begin = offsets[k];
        const std::uint64_t end = k + 1 < offsets.size() ? offsets[k + 1] : size;
        const std::uint64_t want = std::min(end, begin + MaxHeader);
        if (want > windowEnd && !atEnd) {
            // Nothing in the window is needed any more: the rest of a long game is jumped over
            // without being read.
            if (begin >= windowEnd) {
                windowStart = windowEnd = begin;
            } else {
                // Source and destination may overlap, which memmove allows and memcpy does not.
                std::memmove(buffer.data(), buffer.data() + (begin - windowStart),
                             static_cast<std::size_t>(windowEnd - begin));
                windowStart = begin;
            }
            while (windowEnd < want && !atEnd) {
                const auto used = static_cast<std::size_t>(windowEnd - windowStart);
                const long long got =
                    ops.ReadAt(fd, buffer.data() + used, buffer.size() - used, windowEnd);
                // End of file and a read error are treated alike. No refill is tried after this;
                // games already in the window are still visited, and the loop ends at the first
                // one beyond it.
                if (got <= 0) {
                    atEnd = true;
                    break;
                }
                windowEnd += static_cast<std::uint64_t>(got);
                done += static_cast<std::uint64_t>(got);
            }
        }
        if (begin < windowStart || begin >= windowEnd) break;  // the file is shorter than indexed
        const std::uint64_t stop = std::min(want, windowEnd);
        std::string_view text(buffer.data() + (begin - windowStart),
                              static_cast<std::size_t>(stop - begin));
        // A header longer than the window (a tag line of megabytes) is read
        // whole, so no tag after the long one is lost.
        std::string whole;
        // Text cut short by the 1 MiB limit is good enough once movetext has begun, since the
        // header is then complete. Otherwise everything up to the next game is read.
        if (stop < end && !HeaderEndsWithin(text)) {
            whole.resize(static_cast<std::size_t>(end - begin));
            std::size_t got = 0;
            while (got < whole.size()) {
                const long long n =
                    ops.ReadAt(fd, whole.data() + got, whole.size() - got, begin + got);
                if (n <= 0) break;
                got += static_cast<std::size_t>(n);
            }
            whole.resize(got);
            text = whole;
        }
        // The quick field reader comes first; the full PGN reader parses the text only when that
        // one declines it.
        if (!ReadSearchFields(text, header)) {
            game::PgnLineReader in(text);
            game::ReadHeader(in, header);
        }
        if (!visit(static_cast<std::int32_t>(k + 1), header)) return;
    }
}

}  // namespace

void ForEachHeader(GameDatabase& db,
                   const std::function<bool(std::int32_t, const game::GameHeader&)>& visit) {
    const std::vector<std::uint64_t>& offsets = db.Index().offsets;
    if (offsets.empty()) return;
    FileOps& ops = db.Ops();
    FileHandle file(ops, ops.OpenRead(db.fileName));
    if (!file.IsOpen()) return;
    // The size as indexed, not the present one, ends the last game, so bytes appended since then
    // are not taken for part of it.
    const std::uint64_t size = db.IndexedSize();
    std::atomic<std::uint64_t> done{0};
    std::uint64_t shown = 0;
    VisitRange(ops, file.Fd(), offsets, size, 0, offsets.size(), done,
               [&](std::int32_t n, const game::GameHeader& header) {
                   // Reports once at least 8 MiB more have been read, not for each game.
                   if (db.Progress() && done - shown >= (8u << 20)) {
                       shown = done;
                       db.Progress()(shown, size);
                   }
                   return visit(n, header);
               });
    if (db.Progress()) db.Progress()(size, size);
}

std::size_t RunLocalSearch(GameDatabase& db, const BuildOptions& options) {
    const std::vector<std::uint64_t>& offsets = db.Index().offsets;
    if (offsets.empty()) {
        db.filteredGames.clear();
        return 0;
    }
    const std::uint64_t size = db.IndexedSize();
    unsigned threads = options.threads;
    // hardware_concurrency() may return 0 when the number is not known, hence the lower bound of
    // 1.
    if (threads == 0) threads = std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
    const std::uint64_t chunk = std::max<std::uint64_t>(options.minChunk, 1);
    // With 100 MiB, chunks of 32 MiB and 8 threads this gives 100 / 32 = 3 parts. The number of
    // games is a limit too, so no part is without a game.
    const auto parts = static_cast<unsigned>(std::min<std::uint64_t>(
        {threads, std::max<std::uint64_t>(1, size / chunk), offsets.size()}));
    FileOps& ops = db.Ops();
    FileHandle file(ops, ops.OpenRead(db.fileName));
    if (!file.IsOpen()) return 0;
    // Large files are searched in parts, one thread each, joined in order.
    std::vector<std::vector<std::int32_t>> found(parts);
    std::atomic<std::uint64_t> done{0};
    const SearchFilter filter = db.searchFilter;
    const std::atomic<bool>& cancel = db.CancelFlag();
    auto searchPart = [&](unsigned part) {
        // Each part ends where the next begins, so no game is missed or searched twice: 10 games
        // in 3 parts give 0-2, 3-5 and 6-9.
        const std::size_t first = offsets.size() * part / parts;
        const std::size_t last = offsets.size() * (part + 1) / parts;
        VisitRange(ops, file.Fd(), offsets, size, first, last, done,
                   [&](std::int32_t n, const game::GameHeader& header) {
                       if (MatchesFilter(filter, header)) found[part].push_back(n);
                       // Relaxed order is enough, as no other data is passed along with the flag.
                       return !cancel.load(std::memory_order_relaxed);
                   });
    };
    std::vector<std::future<void>> running;
    for (unsigned part = 1; part < parts; ++part)
        running.push_back(std::async(std::launch::async, searchPart, part));
    if (parts == 1) {
        searchPart(0);
    } else {
        // Part 0 gets a thread of its own as well, which leaves the calling thread free to report
        // progress about every 50 ms. The callback therefore runs on the caller's thread only, and
        // may itself request the cancel. get() passes on an exception thrown in a part.
        auto first = std::async(std::launch::async, searchPart, 0u);
        while (first.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
            if (db.Progress()) db.Progress()(done.load(), size);
        first.get();
        for (auto& r : running) {
            while (r.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
                if (db.Progress()) db.Progress()(done.load(), size);
            r.get();
        }
    }
    // A cancelled search leaves the last search's list as it was.
    if (cancel) return 0;
    if (db.Progress()) db.Progress()(size, size);
    // Joining the lists in part order keeps the game numbers ascending.
    db.filteredGames.clear();
    for (const auto& part : found)
        db.filteredGames.insert(db.filteredGames.end(), part.begin(), part.end());
    return db.filteredGames.size();
}

}  // namespace velmora::database
