/*
 * Answers game searches, game texts and move trees from a PostgreSQL database. Open tests the
 * database on a connection of its own and creates the store only if schema, indexes and the role's
 * rights are as needed. Each request then borrows a pooled connection through
 * InReadOnlyTransaction, which turns the caller's deadline into a statement timeout and commits
 * only if the work succeeded. Large trees are kept in a cache shared by all requests under
 * treeMutex_, each marked with the newest game at the time it was counted.
 */
#include "postgres_game_store.h"

#include <unordered_map>

#include "pg_schema.h"
#include "sql_filter.h"

namespace velmora::server {

namespace {

// Every connection of the service: only the system catalogue on the search
// path (the statements name the service's tables in full), and read-only
// transactions unless a statement asks otherwise (none does).
bool SetUpServiceConnection(pg::Connection& connection, std::string& error) {
    // The last argument false makes the settings last for the whole session rather than one
    // transaction, so one call per connection is enough.
    return connection.Run(
        "SELECT set_config('search_path', 'pg_catalog', false),"
        " set_config('default_transaction_read_only', 'on', false)",
        pg::Params(), error);
}

// The tree of one position: per move, the games with a result and what their
// ratings add up to, counted in the position index alone. `packed` holds the
// move in its low 15 bits above which the state and check of the position
// follow, so one position's rows are one range of (key, packed).
constexpr const char* TreeQuery =
    "SELECT packed & 32767,"
    " count(*) FILTER (WHERE result = 0),"
    " count(*) FILTER (WHERE result = 1),"
    " count(*) FILTER (WHERE result = 2),"
    " coalesce(sum(white_elo), 0), count(white_elo),"
    " coalesce(sum(black_elo), 0), count(black_elo),"
    " count(*) FILTER (WHERE white_elo IS NOT NULL AND black_elo IS NOT NULL),"
    " coalesce(sum(white_elo) FILTER (WHERE black_elo IS NOT NULL), 0),"
    " coalesce(sum(black_elo) FILTER (WHERE white_elo IS NOT NULL), 0),"
    " count(*) FILTER (WHERE result = 0 AND white_elo IS NOT NULL AND black_elo IS NOT NULL),"
    " count(*) FILTER (WHERE result = 2 AND white_elo IS NOT NULL AND black_elo IS NOT NULL)"
    " FROM velmora.positions"
    " WHERE key = $1 AND packed BETWEEN $2 AND $3 AND packed & 32767 <> 32767 AND result <= 2"
    " GROUP BY 1";

}  // namespace

PostgresGameStore::PostgresGameStore(std::string conninfo, const PostgresStoreOptions& options)
    : options_(options), pool_(std::move(conninfo), options.connections, SetUpServiceConnection) {}

// Each test returns null with `why` set, and they go from the general to the particular: the
// schema version must be right before indexes and tables are asked about.
std::unique_ptr<PostgresGameStore> PostgresGameStore::Open(const std::string& conninfo,
                                                           const PostgresStoreOptions& options,
                                                           std::string& description,
                                                           std::string& why) {
    // Serves these tests only; the store's pool makes its own connections.
    auto connection = pg::Connection::Open(conninfo, "velmora-server", why);
    if (!connection) return nullptr;
    if (!SetUpServiceConnection(*connection, why)) return nullptr;
    int version = 0;
    if (!pg::SchemaVersionOf(*connection, version, why)) return nullptr;
    if (version == 0) {
        why = "the database holds no games of velmora-server (velmora-server import makes them)";
        return nullptr;
    }
    // Both older and newer schemas are refused; the message says which side has to be brought up
    // to date.
    if (version != pg::SchemaVersion) {
        why = "the database's schema is at version " + std::to_string(version) +
              ", this program serves version " + std::to_string(pg::SchemaVersion) +
              (version < pg::SchemaVersion ? " (velmora-server import brings it up to date)"
                                           : " (a newer velmora-server made it)");
        return nullptr;
    }
    std::vector<std::string> missing;
    if (!pg::MissingIndexes(*connection, missing, why)) return nullptr;
    if (!missing.empty()) {
        why = "the database's index " + missing.front() +
              " is missing: an import is running or was interrupted (running it again finishes "
              "it)";
        return nullptr;
    }
    // Starts as true, so a role is accepted only when the query has said that it cannot write.
    bool canWrite = true;
    if (!pg::RoleCanWrite(*connection, canWrite, why)) return nullptr;
    if (canWrite) {
        why = "the role " + std::string(PQuser(connection->Raw())) +
              " can change the database; the service needs a role that can only read "
              "(velmora-server import --service-role ROLE grants one)";
        return nullptr;
    }
    // Counts the whole table, once per start. It also shows that the role may read the games at
    // all.
    const pg::Result count = connection->Exec("SELECT count(*) FROM velmora.games", pg::Params());
    if (!pg::Succeeded(count)) {
        why = connection->Error();
        return nullptr;
    }
    description =
        connection->Describe() + ": " + std::to_string(pg::Int8At(count, 0, 0)) + " games";
    return std::unique_ptr<PostgresGameStore>(new PostgresGameStore(conninfo, options));
}

// PostgreSQL reports a statement that ran into statement_timeout as cancelled, so that is a
// timeout and not logged. Everything else is logged and counts as failed.
StoreStatus PostgresGameStore::Failure(pg::Connection& connection, const pg::Result& result) {
    if (pg::SqlState(result) == pg::QueryCanceled) return StoreStatus::TimedOut;
    if (options_.log) options_.log("database: " + connection.Error());
    return StoreStatus::Failed;
}

// Runs `work` between BEGIN and COMMIT. Only a failed BEGIN is tried again, so `work` runs at most
// once and may append to its caller's results without doubling them.
StoreStatus PostgresGameStore::InReadOnlyTransaction(
    Clock::time_point deadline, const std::function<StoreStatus(pg::Connection&)>& work) {
    // Twice at most: a connection the database closed since its last use
    // (a restart, say) only shows when it is used.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string error;
        pg::Pool::Lease lease = pool_.Acquire(deadline, error);
        if (!lease) {
            // An empty lease can mean that the time ran out while waiting or that no connection
            // could be made; the clock decides which.
            if (Clock::now() >= deadline) return StoreStatus::TimedOut;
            if (options_.log) options_.log("database: " + error);
            return StoreStatus::Failed;
        }
        // Measured after the lease, because waiting for it uses up the same time: of 5 seconds
        // with 2 spent waiting, 3000 ms are left.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // This return is also needed because a statement_timeout of 0 would switch the limit off.
        if (left <= 0) return StoreStatus::TimedOut;
        pg::Connection& connection = *lease;
        const pg::Result begun = connection.Exec("BEGIN TRANSACTION READ ONLY");
        if (!pg::Succeeded(begun)) {
            // Tries again only if the connection itself is gone; an error on a working connection
            // would just come back.
            if (!connection.Ok() && attempt == 0) continue;
            return Failure(connection, begun);
        }
        // The last argument true limits the setting to this transaction, so the next user of the
        // connection does not inherit it. PostgreSQL applies the limit to each statement by
        // itself.
        const pg::Result timeout =
            connection.Exec("SELECT set_config('statement_timeout', $1, true)",
                            pg::Params().Text(std::to_string(left)));
        if (!pg::Succeeded(timeout)) return Failure(connection, timeout);
        const StoreStatus status = work(connection);
        if (status != StoreStatus::Ok) return status;  // the lease rolls back
        const pg::Result committed = connection.Exec("COMMIT");
        if (!pg::Succeeded(committed)) return Failure(connection, committed);
        return StoreStatus::Ok;
    }
    return StoreStatus::Failed;
}

// Appends at most `limit` hits, latest date first and, within a date, highest id first. A filter
// that is one position alone takes a query on the positions; any other goes through the games
// table.
StoreStatus PostgresGameStore::FindGames(const FilterNode* filter, std::size_t limit,
                                         Clock::time_point deadline, std::vector<GameHit>& hits) {
    if (limit == 0) return StoreStatus::Ok;
    pg::Params params;
    std::string sql;
    if (const auto key = filter ? LonePositionKey(*filter) : std::nullopt) {
        // The position index alone: every row of a game has its date order,
        // and a game may reach one placement in more than one position.
        params.Int8(static_cast<std::int64_t>(*key));
        // Grouping leaves one row per game, so that LIMIT counts games and not positions.
        sql =
            "SELECT date_order, game FROM velmora.positions WHERE key = $1"
            " GROUP BY date_order, game ORDER BY date_order DESC, game DESC LIMIT $2";
    } else {
        sql = "SELECT g.date_order, g.id FROM velmora.games g";
        // Writing the condition adds its values to `params`, so the number of the limit's
        // placeholder is known only afterwards: after three values it is $4.
        if (filter) sql += " WHERE " + SqlCondition(*filter, params);
        sql += " ORDER BY g.date_order DESC, g.id DESC LIMIT $";
        sql += std::to_string(params.Count() + 1);
    }
    // Has to be added last, in both cases, to match its placeholder. The limit is capped because
    // the parameter is a signed 64-bit number.
    params.Int8(static_cast<std::int64_t>(std::min<std::size_t>(limit, INT64_MAX)));
    return InReadOnlyTransaction(deadline, [&](pg::Connection& connection) {
        const pg::Result rows = connection.Exec(sql.c_str(), params);
        if (!pg::Succeeded(rows)) return Failure(connection, rows);
        const int count = PQntuples(rows.get());
        for (int r = 0; r < count; ++r) {
            GameHit hit;
            hit.dateOrder = static_cast<std::uint32_t>(pg::Int4At(rows, r, 0));
            // The id breaks ties between equal dates, as in the ORDER BY, and is also what
            // GameTexts looks the game up by.
            hit.order = static_cast<std::uint64_t>(pg::Int4At(rows, r, 1));
            hit.game = hit.order;
            hits.push_back(hit);
        }
        return StoreStatus::Ok;
    });
}

// Fills `texts` in the order of `hits`, one for each. When it returns false, `texts` may hold some
// of them and is not to be used.
bool PostgresGameStore::GameTexts(const std::vector<GameHit>& hits,
                                  std::vector<std::string>& texts) {
    texts.clear();
    if (hits.empty()) return true;
    std::vector<std::int32_t> ids;
    for (const GameHit& hit : hits) ids.push_back(static_cast<std::int32_t>(hit.game));
    pg::Params params;
    params.Int4Array(ids);
    const StoreStatus status =
        InReadOnlyTransaction(Clock::now() + options_.textTime, [&](pg::Connection& connection) {
            const pg::Result rows = connection.Exec(
                "SELECT game, pgn FROM velmora.game_texts WHERE game = ANY($1)", params);
            if (!pg::Succeeded(rows)) return Failure(connection, rows);
            // The rows come back in no fixed order, and a game named twice comes back once;
            // looking each id up restores both order and repeats.
            std::unordered_map<std::int32_t, int> rowOf;
            const int count = PQntuples(rows.get());
            for (int r = 0; r < count; ++r) rowOf[pg::Int4At(rows, r, 0)] = r;
            for (const std::int32_t id : ids) {
                const auto found = rowOf.find(id);
                // One game without a text fails the whole call, since leaving it out would shift
                // the texts after it against their hits.
                if (found == rowOf.end()) return StoreStatus::Failed;
                texts.emplace_back(pg::BytesAt(rows, found->second, 1));
            }
            return StoreStatus::Ok;
        });
    return status == StoreStatus::Ok;
}

// Adds the position's tree to `counts`, which may already hold numbers, either from the cache or
// from a fresh count.
StoreStatus PostgresGameStore::CountTree(const TreeQuestion& question, Clock::time_point deadline,
                                         TreeCounts& counts) {
    // State in the low 9 bits, check above it, then 15 free bits for the move: state 5 with check
    // 1 gives 517, shifted to 16941056. The rows then run from there to 16973823.
    const std::uint32_t position = (static_cast<std::uint32_t>(question.state & 0x1FF) |
                                    static_cast<std::uint32_t>(question.check) << 9)
                                   << 15;
    // The range of that position's rows, in the signed form they are stored in.
    const auto first = static_cast<std::int32_t>(position);
    const auto last = static_cast<std::int32_t>(position | 0x7FFF);
    pg::Params params;
    params.Int8(static_cast<std::int64_t>(question.key)).Int4(first).Int4(last);
    // The first value of the range holds both state and check, so with the key it names the
    // position completely.
    const TreeKey treeKey{question.key, first};
    return InReadOnlyTransaction(deadline, [&](pg::Connection& connection) {
        // In the request's transaction, so that it and the tree are of one
        // state of the database.
        const pg::Result newest = connection.Exec(
            "SELECT id, hash FROM velmora.games ORDER BY id DESC LIMIT 1", pg::Params());
        if (!pg::Succeeded(newest)) return Failure(connection, newest);
        // Marks the state of the games by the newest id and its hash, and stays empty when there
        // are none. A cached tree is used only while its mark equals this one.
        std::string newestGame;
        if (PQntuples(newest.get()) == 1) {
            newestGame = std::to_string(pg::Int4At(newest, 0, 0));
            newestGame += ' ';
            newestGame += pg::BytesAt(newest, 0, 1);
        }
        {
            // Held for the lookup and the copying, not during the query below. Two requests may
            // therefore count the same tree at once.
            const std::lock_guard<std::mutex> lock(treeMutex_);
            const auto cached = trees_.find(treeKey);
            if (cached != trees_.end() && cached->second.newestGame == newestGame) {
                for (const auto& [move, c] : cached->second.counts) counts[move].Add(c);
                return StoreStatus::Ok;
            }
        }
        const pg::Result rows = connection.Exec(TreeQuery, params);
        if (!pg::Succeeded(rows)) return Failure(connection, rows);
        // Kept apart from `counts`, so that numbers the caller brought along do not get into the
        // cache.
        TreeCounts own;
        std::int64_t games = 0;
        const int count = PQntuples(rows.get());
        for (int r = 0; r < count; ++r) {
            MoveCounts c;
            int column = 1;
            // The fields stand in the order of TreeQuery's columns 1 to 12, column 0 being the
            // move; a change to one list needs the same change to the other.
            for (std::int64_t* field :
                 {&c.whiteWins, &c.draws, &c.blackWins, &c.whiteEloSum, &c.whiteEloGames,
                  &c.blackEloSum, &c.blackEloGames, &c.ratedGames, &c.ratedWhiteEloSum,
                  &c.ratedBlackEloSum, &c.ratedWhiteWins, &c.ratedBlackWins})
                *field = pg::Int8At(rows, r, column++);
            games += c.Games();
            own[static_cast<std::uint16_t>(pg::Int4At(rows, r, 0))].Add(c);
        }
        // Has to come before the caching, which moves `own` away.
        for (const auto& [move, c] : own) counts[move].Add(c);
        // A tree with fewer games than this is counted again for each request.
        if (games >= options_.treeCacheGames) {
            const std::lock_guard<std::mutex> lock(treeMutex_);
            // Trees of an older state are of no more use.
            std::erase_if(trees_, [&](const auto& t) { return t.second.newestGame != newestGame; });
            // A cache full of trees of the current state takes no more; none of them is pushed out
            // for a new one.
            if (trees_.size() < options_.treeCacheSize)
                trees_[treeKey] = CachedTree{newestGame, std::move(own)};
        }
        return StoreStatus::Ok;
    });
}

}  // namespace velmora::server
