// The games of a PostgreSQL database (pg_schema.h), as imported by
// `velmora-server import`. Any number of server processes may serve one
// database: each holds its own pool of connections, and each request runs
// in a read-only transaction whose statements end at the request's deadline.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "game_store.h"
#include "pg_pool.h"

namespace velmora::server {

struct PostgresStoreOptions {
    std::size_t connections = 8;                 // per process
    std::chrono::milliseconds textTime{10'000};  // for fetching the games' texts
    std::function<void(std::string_view)> log;   // failures of the database
    // A tree of at least this many games is kept (in memory, at most
    // `treeCacheSize` positions) until games are added to the database.
    std::int64_t treeCacheGames = 2000;
    std::size_t treeCacheSize = 4096;
};

class PostgresGameStore : public GameStore {
  public:
    // Connects once and checks the database: its schema at this program's
    // version, the indexes in place, and a role that can only read (the
    // service never needs more). Nothing, with `why` set, otherwise;
    // `description` names the database and its games for the log.
    static std::unique_ptr<PostgresGameStore> Open(const std::string& conninfo,
                                                   const PostgresStoreOptions& options,
                                                   std::string& description, std::string& why);

    StoreStatus FindGames(const FilterNode* filter, std::size_t limit, Clock::time_point deadline,
                          std::vector<GameHit>& hits) override;
    bool GameTexts(const std::vector<GameHit>& hits, std::vector<std::string>& texts) override;
    StoreStatus CountTree(const TreeQuestion& question, Clock::time_point deadline,
                          TreeCounts& counts) override;

  private:
    PostgresGameStore(std::string conninfo, const PostgresStoreOptions& options);

    // Runs `work` in a read-only transaction on a connection of the pool,
    // with the statement time-out at the deadline.
    StoreStatus InReadOnlyTransaction(Clock::time_point deadline,
                                      const std::function<StoreStatus(pg::Connection&)>& work);
    // What a failed statement means for the request.
    StoreStatus Failure(pg::Connection& connection, const pg::Result& result);

    // The trees of positions many games reach (the first moves, above all):
    // counting them takes the longest and they are asked the most. Each is
    // kept with the database's newest game at the time (its number and
    // identity, which also tell a database emptied and filled again); games
    // are only ever added, each with its positions in one transaction, so a
    // tree whose newest game is still the newest is still the whole answer.
    struct CachedTree {
        std::string newestGame;
        TreeCounts counts;
    };
    using TreeKey = std::pair<std::uint64_t, std::int32_t>;  // key, first packed value

    PostgresStoreOptions options_;
    pg::Pool pool_;
    std::mutex treeMutex_;
    std::map<TreeKey, CachedTree> trees_;
};

}  // namespace velmora::server
