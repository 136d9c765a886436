#include "database/game_io.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "database/search_fields.h"
#include "game/pgn_line_reader.h"
#include "game/pgn_writer.h"

namespace velmora::database {

namespace {

bool OnlyBlankLinesLeft(game::PgnLineReader& in) {
    std::string line;
    while (in.ReadLine(line))
        if (line.find_first_not_of(" \t") != std::string::npos) return false;
    return true;
}

}  // namespace

game::LoadResult LoadGame(GameDatabase& db, game::ChessGame& game, std::int32_t n,
                          const game::LoadOptions& options) {
    game::LoadResult result;
    const auto text = db.GameText(n);
    if (!text) {
        game.NewGame();
        result.found = false;
        result.ok = false;
        result.error = "there is no game " + std::to_string(n);
        return result;
    }
    db.currentGame = n;
    game::PgnLineReader in(*text);
    result = game::LoadGame(game, in, options);
    result.gameOffset += db.Index().offsets[static_cast<std::size_t>(n - 1)];
    if (result.ok && !OnlyBlankLinesLeft(in)) {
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
    return db.RewriteDatabase(n, std::nullopt);
}

void ForEachHeader(GameDatabase& db,
                   const std::function<bool(std::int32_t, const game::GameHeader&)>& visit) {
    const std::vector<std::uint64_t>& offsets = db.Index().offsets;
    if (offsets.empty()) return;
    FileOps& ops = db.Ops();
    FileHandle file(ops, ops.OpenRead(db.fileName));
    if (!file.IsOpen()) return;
    const std::uint64_t size = db.IndexedSize();
    // Headers are read from a window that slides over the file in large
    // blocks; a header longer than this limit is read up to it.
    constexpr std::uint64_t MaxHeader = 1 << 20;
    constexpr std::size_t Block = 8 << 20;
    // The window [windowStart, windowEnd) of the file sits at the front of
    // the buffer; what is still needed moves to the front before reading on.
    std::vector<char> buffer(Block + MaxHeader);
    std::uint64_t windowStart = 0;
    std::uint64_t windowEnd = 0;
    bool atEnd = false;
    game::GameHeader header;
    for (std::size_t k = 0; k < offsets.size(); ++k) {
        const std::uint64_t begin = offsets[k];
        const std::uint64_t end = k + 1 < offsets.size() ? offsets[k + 1] : size;
        const std::uint64_t want = std::min(end, begin + MaxHeader);
        if (want > windowEnd && !atEnd) {
            if (begin >= windowEnd) {
                windowStart = windowEnd = begin;
            } else {
                std::memmove(buffer.data(), buffer.data() + (begin - windowStart),
                             static_cast<std::size_t>(windowEnd - begin));
                windowStart = begin;
            }
            while (windowEnd < want && !atEnd) {
                const auto used = static_cast<std::size_t>(windowEnd - windowStart);
                const long long got =
                    ops.ReadAt(file.Fd(), buffer.data() + used, buffer.size() - used, windowEnd);
                if (got <= 0) {
                    atEnd = true;
                    break;
                }
                windowEnd += static_cast<std::uint64_t>(got);
            }
            if (db.Progress()) db.Progress()(windowEnd, size);
        }
        if (begin < windowStart || begin >= windowEnd) break;  // the file is shorter than indexed
        const std::uint64_t stop = std::min(want, windowEnd);
        const std::string_view text(buffer.data() + (begin - windowStart),
                                    static_cast<std::size_t>(stop - begin));
        if (!ReadSearchFields(text, header)) {
            game::PgnLineReader in(text);
            game::ReadHeader(in, header);
        }
        if (!visit(static_cast<std::int32_t>(k + 1), header)) return;
    }
}

std::size_t RunLocalSearch(GameDatabase& db) {
    db.filteredGames.clear();
    ForEachHeader(db, [&](std::int32_t n, const game::GameHeader& header) {
        if (MatchesFilter(db.searchFilter, header)) db.filteredGames.push_back(n);
        return true;
    });
    return db.filteredGames.size();
}

}  // namespace velmora::database
