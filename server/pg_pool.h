// The connections of one server process to its database: at most `size`,
// made when first needed, each set up once (session settings) and handed to
// one request at a time. A connection that broke is closed when it comes
// back, and a new one is made in its place when one is next wanted.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "pg_connection.h"

namespace velmora::server::pg {

class Pool {
  public:
    using Clock = std::chrono::steady_clock;
    // Prepares a new connection (false, with the reason, when it cannot be used).
    using SetUp = std::function<bool(Connection&, std::string&)>;

    Pool(std::string conninfo, std::size_t size, SetUp setUp);
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // A connection for the holder alone, given back when it goes.
    class Lease {
      public:
        Lease() = default;
        Lease(Lease&& other) noexcept;
        Lease& operator=(Lease&& other) noexcept;
        ~Lease();
        explicit operator bool() const { return connection_ != nullptr; }
        Connection& operator*() const { return *connection_; }
        Connection* operator->() const { return connection_.get(); }

      private:
        friend class Pool;
        Lease(Pool* pool, std::unique_ptr<Connection> connection)
            : pool_(pool), connection_(std::move(connection)) {}
        void GiveBack();

        Pool* pool_ = nullptr;
        std::unique_ptr<Connection> connection_;
    };

    // A free connection, or a new one while fewer than `size` exist; waits
    // for one to come back until the deadline. An empty lease, with `error`
    // set, when none could be had in time or a new one could not connect.
    Lease Acquire(Clock::time_point deadline, std::string& error);

    std::size_t Size() const { return size_; }

  private:
    void Return(std::unique_ptr<Connection> connection);

    const std::string conninfo_;
    const std::size_t size_;
    const SetUp setUp_;
    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<std::unique_ptr<Connection>> idle_;
    std::size_t open_ = 0;  // idle and leased, and those being made
};

}  // namespace velmora::server::pg
