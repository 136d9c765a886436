// The games of a PostgreSQL database (pg_schema.h), as imported by
// `velmora-server import`. Any number of server processes may serve one
// database: each holds its own pool of connections, and each request runs
// in a read-only transaction whose statements end at the request's deadline.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "game_store.h"
#include "pg_pool.h"

namespace velmora::server {

struct PostgresStoreOptions {
    std::size_t connections = 8;                 // per process
    std::chrono::milliseconds textTime{10'000};  // for fetching the games' texts
    std::function<void(std::string_view)> log;   // failures of the database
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

    PostgresStoreOptions options_;
    pg::Pool pool_;
};

}  // namespace velmora::server
