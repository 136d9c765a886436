/*
 * Loads the games of PGN files into PostgreSQL so that running the same command again adds nothing
 * twice. RunImport prepares the connection and the schema, drops the secondary indexes when
 * loading in bulk, imports the files in turn, then builds the missing indexes and vacuums. For
 * each file, ImportFile prepares one batch on worker threads while Importer sends the batch before
 * it over the single connection. Each batch is one transaction: a lock, a lookup of known
 * identities, then three COPY streams that share the ids given out under that lock. The `stop`
 * flag is looked at between games, between batches and during the COPY streams, and an interrupted
 * batch is rolled back.
 */
#include "postgres_import.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <future>
#include <thread>
#include <unordered_set>

#include "database/file_ops.h"
#include "database/game_index.h"
#include "game_identity.h"
#include "game_reading.h"
#include "pg_connection.h"
#include "pg_schema.h"
#include "service.h"

namespace velmora::server {

namespace {

using Clock = std::chrono::steady_clock;

// Held by each batch's transaction: imports running at once add their
// batches one after the other, each seeing what the others added.
constexpr std::int64_t ImportLock = 0x56454C4D4F524132;  // "VELMORA2"

// A game longer than this is no game anyone played; it is left out.
constexpr std::uint64_t MaxGameBytes = 64u << 20;
// The ply column is 16 bits; a main line longer than that (no real game is)
// keeps its last positions at this ply.
constexpr std::uint32_t MaxPly = 32767;
// Rows between two looks at `stop` while COPY data is made.
constexpr std::size_t RowsBetweenLooks = 4096;

// An explicit number is taken as it is. Zero means the machine's thread count held between 1 and
// 8: 16 threads give 8, and an unknown count, which the standard library reports as 0, gives 1.
unsigned ThreadsFor(unsigned wanted) {
    if (wanted != 0) return wanted;
    return std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
}

// When `tooLong` is set the other members stay empty, so the flag has to be tested before the
// identity is used.
struct PreparedGame {
    std::string text;      // as a search answers it
    std::string identity;  // GameIdentity of the text
    GameReading reading;   // positions numbered by the game's place in the batch
    bool tooLong = false;
};

// Importer keeps pointers and string views into `games` while sending, so the vector must not be
// resized or moved until Send returns.
struct Batch {
    std::size_t first = 0;  // of the file's games
    std::vector<PreparedGame> games;
    bool readFailed = false;
};

// Games [first, last) of the file read, hashed and replayed, in parallel.
Batch PrepareBatch(int fd, const std::vector<std::uint64_t>& offsets, std::uint64_t fileSize,
                   std::size_t first, std::size_t last, unsigned threads,
                   const std::atomic<bool>& stop) {
    Batch batch;
    batch.first = first;
    // Sized before any thread starts: each worker then writes just the elements of its own slice,
    // and no lock is needed.
    batch.games.resize(last - first);
    std::atomic<bool> failed{false};
    const auto work = [&](std::size_t from, std::size_t to) {
        // One replay board and one buffer per worker, reused from game to game and not shared
        // between threads.
        game::ChessGame scratch;
        std::string bytes;
        // Leaving early at `stop` or after a failure leaves the remaining games blank, without
        // text or identity. Such a batch must not be sent, which is why ImportFile tests both
        // conditions before calling Send.
        for (std::size_t i = from; i < to && !stop.load() && !failed.load(); ++i) {
            const std::size_t g = first + i;
            const std::uint64_t begin = offsets[g];
            // A game runs to the start of the next one, and the last to the end of the file:
            // offsets 0 and 700 in a file of 1500 bytes give [0, 700) and [700, 1500).
            const std::uint64_t end = g + 1 < offsets.size() ? offsets[g + 1] : fileSize;
            PreparedGame& game = batch.games[i];
            // Tested before the subtraction below, which is unsigned: a negative length would wrap
            // to a huge one and pass for a game that is too long.
            if (end < begin) {
                failed = true;
                break;
            }
            // Decided from the offsets alone, so an oversized game is not loaded into memory. It
            // is skipped without failing the batch.
            if (end - begin > MaxGameBytes) {
                game.tooLong = true;
                continue;
            }
            if (!ReadAt(fd, bytes, begin, end - begin)) {
                failed = true;
                break;
            }
            game.text = AnswerTextOf(bytes);
            game.identity = GameIdentity(game.text);
            // The number given here is the place in the batch, since database ids are not known
            // until the batch holds the import lock. CopyPositions writes the real id in its
            // stead.
            ReadGame(bytes, static_cast<std::uint32_t>(i), scratch, game.reading);
        }
    };
    const std::size_t count = last - first;
    // A thread is worth starting for 16 games or more. With 8 threads wanted, 100 games make 6
    // parts, cut at 16, 33, 50, 66 and 83; 20 games make one part and no extra thread.
    const std::size_t parts = std::max<std::size_t>(1, std::min<std::size_t>(threads, count / 16));
    std::vector<std::thread> pool;
    for (std::size_t p = 1; p < parts; ++p)
        pool.emplace_back(work, count * p / parts, count * (p + 1) / parts);
    // The calling thread does the first slice itself, so `parts` slices need one thread fewer.
    work(0, count / parts);
    // All slices must be finished before `failed` is read and the batch is handed on.
    for (std::thread& t : pool) t.join();
    batch.readFailed = failed.load();
    return batch;
}

// Kept once per file and once for the whole run. After a committed batch `read` is the sum of the
// other three: of 100 games, 1 too long, 4 repeated in the batch and 15 found in the database
// leave 80 added.
struct Counts {
    std::uint64_t read = 0, added = 0, alreadyThere = 0, leftOut = 0;
};

// An average since `since`, not a current speed: 5000 games after 2 seconds give "2500 games/s".
// The test for zero avoids a division by zero when no time has passed.
std::string Rate(std::uint64_t games, Clock::time_point since) {
    const double seconds = std::chrono::duration<double>(Clock::now() - since).count();
    char text[64];
    std::snprintf(text, sizeof text, "%.0f games/s", seconds > 0 ? games / seconds : 0.0);
    return text;
}

std::string Seconds(Clock::time_point since) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s",
                  std::chrono::duration<double>(Clock::now() - since).count());
    return text;
}

// Borrows the connection and the flag, which must outlive it. Every way out of Send has ended the
// transaction or tried to roll it back, so the next batch begins with a new one.
class Importer {
  public:
    Importer(pg::Connection& connection, const std::atomic<bool>& stop)
        : connection_(connection), stop_(stop) {}

    // One batch in one transaction; Interrupted when `stop` came first.
    ImportOutcome Send(const Batch& batch, Counts& counts, std::string& error) {
        // The games of the batch not already in it, each once.
        std::vector<const PreparedGame*> fresh;
        // Views into the batch's own strings, as are those in `seen`; nothing is copied.
        std::vector<std::string_view> identities;
        std::unordered_set<std::string_view> seen;
        for (const PreparedGame& game : batch.games) {
            if (game.tooLong) {
                ++counts.leftOut;
                continue;
            }
            // The first of several equal games in a batch is kept. The later ones count as already
            // there, just as they would had they come in a later batch.
            if (!seen.insert(game.identity).second) {
                ++counts.alreadyThere;
                continue;
            }
            fresh.push_back(&game);
            identities.push_back(game.identity);
        }
        counts.read += batch.games.size();
        // The lock is taken in a statement of its own, before the lookup. At PostgreSQL's default
        // isolation level each statement sees what was committed before it began, so the lookup
        // sees the batches of an import that held the lock earlier. COMMIT or ROLLBACK releases
        // it.
        if (!connection_.Run("BEGIN", error) ||
            !connection_.Run("SELECT pg_advisory_xact_lock($1)", pg::Params().Int8(ImportLock),
                             error))
            return Failed();
        // One query asks for the whole batch at once. With no identities to ask for, it finds
        // nothing and the batch ends at the empty test below.
        const pg::Result known =
            connection_.Exec("SELECT hash FROM velmora.games WHERE hash = ANY($1)",
                             pg::Params().ByteaArray(identities));
        if (!pg::Succeeded(known)) return Failed(error);
        std::unordered_set<std::string> there;
        for (int r = 0; r < PQntuples(known.get()); ++r) there.emplace(pg::BytesAt(known, r, 0));
        std::erase_if(fresh, [&](const PreparedGame* g) { return there.contains(g->identity); });
        // The identities asked for are distinct, so each one found stands for one game of the
        // batch.
        counts.alreadyThere += there.size();
        // Nothing to write, but the transaction must still end to release the lock.
        if (fresh.empty()) return Commit(error);

        // Reading the highest id and adding to it is sound because the lock is held: another
        // import cannot take the same ids before this transaction ends.
        const pg::Result top =
            connection_.Exec("SELECT coalesce(max(id), 0) FROM velmora.games", pg::Params());
        if (!pg::Succeeded(top)) return Failed(error);
        // An empty table gives 0, so the first id is 1. The sum is made in 64 bits, so it cannot
        // overflow before the limit is checked.
        const std::int64_t firstId = pg::Int4At(top, 0, 0) + std::int64_t{1};
        if (firstId + static_cast<std::int64_t>(fresh.size()) > INT32_MAX) {
            error = "the database holds as many games as it can number";
            return Failed();
        }
        // Ids in file order: later is newer among games of one date.
        std::vector<std::int32_t> idOf(batch.games.size(), 0);
        // Maps a game's place in the batch to its id. If places 0, 2 and 3 are fresh and the
        // highest id is 500, they get 501, 502 and 503, and place 1 keeps 0, which is not looked
        // up.
        for (std::size_t k = 0; k < fresh.size(); ++k)
            idOf[static_cast<std::size_t>(fresh[k] - batch.games.data())] =
                static_cast<std::int32_t>(firstId + static_cast<std::int64_t>(k));

        // The three streams run one after the other inside the open transaction, because a
        // connection carries one COPY at a time. An outcome other than Done has already been
        // rolled back by the method that returned it, so it is passed straight on.
        ImportOutcome outcome = CopyGames(fresh, idOf, batch, error);
        if (outcome != ImportOutcome::Done) return outcome;
        outcome = CopyTexts(fresh, idOf, batch, error);
        if (outcome != ImportOutcome::Done) return outcome;
        outcome = CopyPositions(fresh, idOf, batch, error);
        if (outcome != ImportOutcome::Done) return outcome;
        counts.added += fresh.size();
        return Commit(error);
    }

  private:
    // `g` must point into `batch.games`; its distance from the start is the index into `ids`.
    static std::int32_t IdOf(const PreparedGame* g, const std::vector<std::int32_t>& ids,
                             const Batch& batch) {
        return ids[static_cast<std::size_t>(g - batch.games.data())];
    }

    // For callers whose `error` was already filled by the call that failed. The overload below
    // takes the message from the connection, for failed Exec calls.
    ImportOutcome Failed() {
        Rollback();
        return ImportOutcome::Failed;
    }
    ImportOutcome Failed(std::string& error) {
        // Read before the rollback, which is itself a command on the same connection and could
        // replace the message.
        error = connection_.Error();
        return Failed();
    }
    // Does nothing outside a transaction, as when BEGIN itself failed. Its own error is dropped so
    // that the first failure is the one reported.
    void Rollback() {
        std::string ignored;
        if (connection_.InTransaction()) connection_.Run("ROLLBACK", ignored);
    }
    ImportOutcome Commit(std::string& error) {
        if (!connection_.Run("COMMIT", error)) return Failed();
        return ImportOutcome::Done;
    }

    // Ends a COPY: sent, abandoned at `stop`, or failed.
    ImportOutcome EndCopy(pg::CopyWriter& out, bool stopped, std::string& error) {
        // Ending the COPY with a reason makes the server reject the rows sent so far; the rollback
        // then also undoes the earlier streams of this batch.
        if (stopped) {
            connection_.CopyEnd(error, "the import was interrupted");
            Rollback();
            return ImportOutcome::Interrupted;
        }
        if (!out.Finish() || !connection_.CopyEnd(error)) {
            if (error.empty()) error = connection_.Error();
            Rollback();
            return ImportOutcome::Failed;
        }
        // The transaction stays open here, for the next stream or the commit.
        return ImportOutcome::Done;
    }

    // An empty text is stored as NULL, so a missing tag and an empty one look the same in the
    // table.
    static void Text(pg::CopyWriter& out, const std::string& text) {
        if (text.empty())
            out.Null();
        else
            out.Bytea(text);
    }
    // Zero or less means no rating and becomes NULL: 2500 is written as it is, 0 is not.
    static void Rating(pg::CopyWriter& out, std::int16_t elo) {
        if (elo > 0)
            out.Int2(elo);
        else
            out.Null();
    }

    ImportOutcome CopyGames(const std::vector<const PreparedGame*>& fresh,
                            const std::vector<std::int32_t>& ids, const Batch& batch,
                            std::string& error) {
        if (!connection_.CopyBegin("COPY velmora.games (id, hash, date_order, white_elo, "
                                   "black_elo, result, white, black, site, event, date) "
                                   "FROM STDIN (FORMAT binary)",
                                   error))
            return Failed();
        pg::CopyWriter out(connection_);
        bool stopped = false;
        for (std::size_t k = 0; k < fresh.size() && !stopped; ++k) {
            const PreparedGame* g = fresh[k];
            const GameFacts& f = g->reading.facts;
            const GameTexts& t = g->reading.texts;
            // Binary COPY carries no column names: the count and the order and width of the fields
            // must match the column list above. Here that is id, hash, date order, two ratings,
            // the result and five texts. Change both together.
            out.Row(11);
            out.Int4(IdOf(g, ids, batch));
            out.Bytea(g->identity);
            out.Int4(static_cast<std::int32_t>(f.dateOrder));
            Rating(out, f.whiteElo);
            Rating(out, f.blackElo);
            out.Int2(f.result);
            for (const std::string* text : {&t.white, &t.black, &t.site, &t.event, &t.date})
                Text(out, *text);
            // Looks at the flag on the first game and then once every 4096, to keep the loop
            // cheap.
            stopped = k % RowsBetweenLooks == 0 && stop_.load();
        }
        return EndCopy(out, stopped, error);
    }

    // Kept apart from the games' facts: one row per game, with the text prepared by AnswerTextOf
    // and not the raw bytes of the file.
    ImportOutcome CopyTexts(const std::vector<const PreparedGame*>& fresh,
                            const std::vector<std::int32_t>& ids, const Batch& batch,
                            std::string& error) {
        if (!connection_.CopyBegin("COPY velmora.game_texts (game, pgn) FROM STDIN (FORMAT binary)",
                                   error))
            return Failed();
        pg::CopyWriter out(connection_);
        bool stopped = false;
        for (std::size_t k = 0; k < fresh.size() && !stopped; ++k) {
            out.Row(2);
            out.Int4(IdOf(fresh[k], ids, batch));
            out.Bytea(fresh[k]->text);
            stopped = k % RowsBetweenLooks == 0 && stop_.load();
        }
        return EndCopy(out, stopped, error);
    }

    // Writes one row per position of each game, so this stream has far more rows than the other
    // two. Each row repeats the game's date order, ratings and result, so these can be read
    // without a join to the games.
    ImportOutcome CopyPositions(const std::vector<const PreparedGame*>& fresh,
                                const std::vector<std::int32_t>& ids, const Batch& batch,
                                std::string& error) {
        if (!connection_.CopyBegin("COPY velmora.positions (key, packed, game, date_order, ply, "
                                   "white_elo, black_elo, result) FROM STDIN (FORMAT binary)",
                                   error))
            return Failed();
        pg::CopyWriter out(connection_);
        bool stopped = false;
        std::size_t rows = 0;
        for (std::size_t k = 0; k < fresh.size() && !stopped; ++k) {
            const PreparedGame* g = fresh[k];
            const GameFacts& f = g->reading.facts;
            const std::int32_t id = IdOf(g, ids, batch);
            for (const LinePosition& p : g->reading.positions) {
                out.Row(8);
                // PostgreSQL has no unsigned 64-bit integer, so the key's bits are stored as a
                // signed one: a key with its top bit set appears as a negative number. Code that
                // looks keys up has to convert them the same way.
                out.Int8(static_cast<std::int64_t>(p.entry.key));
                out.Int4(static_cast<std::int32_t>(p.entry.packed));
                out.Int4(id);
                out.Int4(static_cast<std::int32_t>(f.dateOrder));
                out.Int2(static_cast<std::int16_t>(std::min(p.ply, MaxPly)));
                Rating(out, f.whiteElo);
                Rating(out, f.blackElo);
                out.Int2(f.result);
                // Counts rows and not games, as one game gives many. Once set, the flag ends the
                // outer loop; the current game's remaining rows are still written, then EndCopy
                // abandons them all.
                if (++rows % RowsBetweenLooks == 0 && stop_.load()) stopped = true;
            }
        }
        return EndCopy(out, stopped, error);
    }

    pg::Connection& connection_;
    const std::atomic<bool>& stop_;
};

// The file's games, in batches; the next batch is read while one is sent.
ImportOutcome ImportFile(pg::Connection& connection, const std::string& path,
                         const ImportOptions& options,
                         const std::function<void(const std::string&)>& log,
                         const std::atomic<bool>& stop, Counts& total) {
    const auto started = Clock::now();
    auto& ops = database::SystemFileOps();
    const unsigned threads = ThreadsFor(options.threads);
    database::BuildOptions scan;
    scan.threads = threads;
    const database::IndexBuild index = database::BuildIndex(ops, path, {}, ~std::uint64_t{0}, scan);
    if (index.status != database::IndexBuildStatus::Ok) {
        log(path + ": cannot be read");
        return ImportOutcome::Failed;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        log(path + ": cannot be read");
        return ImportOutcome::Failed;
    }
    const std::vector<std::uint64_t>& offsets = index.index.offsets;
    const std::size_t games = offsets.size();
    log(path + ": " + std::to_string(games) + " games");
    // A batch size of zero would keep the loop below from ever advancing.
    const std::size_t batchGames = std::max<std::size_t>(1, options.batchGames);
    // The offsets and the flag go by reference, because std::async copies its arguments otherwise;
    // they and `fd` must outlive the task. The last batch may be short: 10000 games in batches of
    // 4096 end with [8192, 10000).
    const auto prepare = [&](std::size_t first) {
        return std::async(std::launch::async, PrepareBatch, fd, std::cref(offsets), index.pgnSize,
                          first, std::min(games, first + batchGames), threads, std::cref(stop));
    };
    Importer importer(connection, stop);
    Counts counts;
    ImportOutcome outcome = ImportOutcome::Done;
    auto lastReport = Clock::now();
    std::future<Batch> next;
    if (games > 0) next = prepare(0);
    for (std::size_t first = 0; first < games; first += batchGames) {
        Batch batch = next.get();
        // Started before the current batch is sent, so reading overlaps the database's work. At
        // most two batches are in memory: the one being sent and the one being prepared.
        if (first + batchGames < games) next = prepare(first + batchGames);
        // Tested after get() because a batch cut short by `stop` holds blank games.
        if (stop.load()) {
            outcome = ImportOutcome::Interrupted;
            break;
        }
        if (batch.readFailed) {
            log(path + ": cannot be read");
            outcome = ImportOutcome::Failed;
            break;
        }
        std::string error;
        outcome = importer.Send(batch, counts, error);
        // An interruption is not logged here; RunImport reports it with its summary.
        if (outcome == ImportOutcome::Failed) log(path + ": " + error);
        if (outcome != ImportOutcome::Done) break;
        // Reports at most every two seconds, and also after the last batch: `read` counts repeated
        // and oversized games too, so it reaches `games` exactly then.
        if (Clock::now() - lastReport > std::chrono::seconds(2) || counts.read == games) {
            lastReport = Clock::now();
            log(path + ": " + std::to_string(counts.read) + " of " + std::to_string(games) +
                " games read, " + std::to_string(counts.added) + " added, " +
                std::to_string(counts.alreadyThere) + " already there (" +
                Rate(counts.read, started) + ")");
        }
    }
    // After an early break a batch may still be in preparation, reading from `fd`; closing the
    // file first would pull it away from those threads. After a normal end the future was already
    // emptied by get() and there is nothing to wait for.
    if (next.valid()) next.wait();
    ::close(fd);
    if (counts.leftOut > 0)
        log(path + ": " + std::to_string(counts.leftOut) + " games longer than " +
            std::to_string(MaxGameBytes >> 20) + " MiB left out");
    // Added up after a failure or an interruption as well, so the final summary includes the
    // batches committed before it.
    total.read += counts.read;
    total.added += counts.added;
    total.alreadyThere += counts.alreadyThere;
    total.leftOut += counts.leftOut;
    return outcome;
}

// Builds just the indexes that are missing, so it does no work after an import that kept them.
// Each is created in a statement of its own outside a transaction: if a later one fails, those
// already built remain.
bool BuildIndexes(pg::Connection& connection, const std::function<void(const std::string&)>& log,
                  std::string& error) {
    std::vector<std::string> missing;
    if (!pg::MissingIndexes(connection, missing, error)) return false;
    // The larger sort memory is set for the session, and just when there is something to build.
    if (!missing.empty() &&
        !connection.Run("SELECT set_config('maintenance_work_mem', '512MB', false)", pg::Params(),
                        error))
        return false;
    for (const pg::IndexDefinition& index : pg::SecondaryIndexes()) {
        if (std::find(missing.begin(), missing.end(), index.name) == missing.end()) continue;
        const auto started = Clock::now();
        if (!connection.Run(index.create, error)) return false;
        log(std::string("index ") + index.name + " built in " + Seconds(started));
    }
    return true;
}

}  // namespace

// Returns Done only when the files, the indexes and the vacuum have all succeeded. Failures are
// logged here or in ImportFile, so the caller needs nothing but the outcome.
ImportOutcome RunImport(const ImportOptions& options,
                        const std::function<void(const std::string&)>& log,
                        const std::atomic<bool>& stop) {
    const auto started = Clock::now();
    std::string error;
    auto connection = pg::Connection::Open(options.conninfo, "velmora-server import", error);
    if (!connection) {
        log("cannot connect: " + error);
        return ImportOutcome::Failed;
    }
    // A batch is whole or absent whatever happens, so a commit need not wait
    // for the disk: a crash loses at most the last batches, which the next
    // run adds again.
    if (!connection->Run("SELECT set_config('search_path', 'pg_catalog', false),"
                         " set_config('synchronous_commit', 'off', false)",
                         pg::Params(), error) ||
        !pg::Migrate(*connection, log, error)) {
        log(error);
        return ImportOutcome::Failed;
    }
    log("importing into " + connection->Describe());
    // A failed grant is logged and the import goes on, since loading does not depend on it.
    if (!options.serviceRole.empty()) {
        if (pg::GrantReading(*connection, options.serviceRole, error))
            log("the role " + options.serviceRole + " may read the games");
        else
            log("no one was given the right to read the games: " + error);
    }
    std::vector<std::string> missing;
    const pg::Result any =
        connection->Exec("SELECT EXISTS (SELECT 1 FROM velmora.games)", pg::Params());
    // A failed query leaves `error` empty, so its message is then taken from the connection.
    if (!pg::Succeeded(any) || !pg::MissingIndexes(*connection, missing, error)) {
        log(error.empty() ? connection->Error() : error);
        return ImportOutcome::Failed;
    }
    // Bulk loading is chosen for an empty database, or when an index is missing, as after a bulk
    // run that stopped before its end. A complete database with games keeps its indexes, which are
    // then updated batch by batch.
    const bool bulk = !PQgetvalue(any.get(), 0, 0)[0] || !missing.empty();
    if (bulk) {
        log("loading without the secondary indexes; they are built at the end");
        // Drops every secondary index, including those still present; IF EXISTS passes over the
        // ones already gone. They are missing from here until BuildIndexes has run, even if this
        // run stops early.
        for (const pg::IndexDefinition& index : pg::SecondaryIndexes()) {
            const std::string drop = std::string("DROP INDEX IF EXISTS velmora.") + index.name;
            if (!connection->Run(drop.c_str(), error)) {
                log(error);
                return ImportOutcome::Failed;
            }
        }
    }
    Counts total;
    ImportOutcome outcome = ImportOutcome::Done;
    // The first file that fails or is interrupted ends the run, and later files are not opened.
    // With no files at all the outcome stays Done, and the indexes and the vacuum still follow.
    for (const std::string& path : options.files) {
        outcome = ImportFile(*connection, path, options, log, stop, total);
        if (outcome != ImportOutcome::Done) break;
    }
    const std::string summary = std::to_string(total.added) + " games added, " +
                                std::to_string(total.alreadyThere) + " already there";
    // Both early returns skip the index build. Committed batches stay, and the next run recognises
    // their games by identity and continues with the rest.
    if (outcome == ImportOutcome::Interrupted) {
        log("interrupted: " + summary + "; the same command goes on from there");
        return outcome;
    }
    if (outcome == ImportOutcome::Failed) {
        log("stopped: " + summary + "; the same command goes on from there");
        return outcome;
    }
    if (!BuildIndexes(*connection, log, error)) {
        log("the indexes cannot be built: " + error);
        return ImportOutcome::Failed;
    }
    // Statistics for the planner, and the visibility map that lets the tree
    // be counted from the position index without reading the table.
    const auto vacuumed = Clock::now();
    // PostgreSQL refuses VACUUM inside a transaction block, so this has to come after the last
    // batch has ended its own.
    if (!connection->Run("VACUUM (ANALYZE) velmora.games, velmora.game_texts, velmora.positions",
                         error)) {
        log("the tables cannot be vacuumed: " + error);
        return ImportOutcome::Failed;
    }
    log("tables vacuumed and analysed in " + Seconds(vacuumed));
    log(summary + " in " + Seconds(started) + " (" + Rate(total.read, started) + ")");
    return ImportOutcome::Done;
}

}  // namespace velmora::server
