/*
 * Hands out database connections to one holder at a time and takes them back when the Lease goes.
 * Acquire reuses an idle connection, opens one while open_ is below size_, or waits on returned_;
 * Return, reached through GiveBack, puts a connection back or frees its slot. idle_ and open_
 * change only under mutex_, and the Pool must outlive its leases, which point to it.
 */
#include "pg_pool.h"

namespace velmora::server::pg {

Pool::Pool(std::string conninfo, std::size_t size, SetUp setUp)
    : conninfo_(std::move(conninfo)),
      size_(std::max<std::size_t>(1, size)),
      setUp_(std::move(setUp)) {}

Pool::Lease::Lease(Lease&& other) noexcept
    : pool_(other.pool_), connection_(std::move(other.connection_)) {
    other.pool_ = nullptr;
}

Pool::Lease& Pool::Lease::operator=(Lease&& other) noexcept {
    // Without this check a self-move would give the lease's own connection back to the pool.
    if (this != &other) {
        GiveBack();
        pool_ = other.pool_;
        connection_ = std::move(other.connection_);
        other.pool_ = nullptr;
    }
    return *this;
}

Pool::Lease::~Lease() {
    GiveBack();
}

void Pool::Lease::GiveBack() {
    if (pool_ && connection_) pool_->Return(std::move(connection_));
    pool_ = nullptr;
}

Pool::Lease Pool::Acquire(Clock::time_point deadline, std::string& error) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (!idle_.empty()) {
            std::unique_ptr<Connection> connection = std::move(idle_.back());
            idle_.pop_back();
            return Lease(this, std::move(connection));
        }
        if (open_ < size_) break;
        // A time-out alone does not end the wait: a connection or a slot may have come free just
        // then, so both are checked again.
        if (returned_.wait_until(lock, deadline) == std::cv_status::timeout && idle_.empty() &&
            open_ >= size_) {
            error = "no database connection became free in time";
            return {};
        }
    }
    // A new one, made outside the lock: connecting takes a while.
    ++open_;
    // The slot is already counted: with size_ 4 and open_ raised from 3 to 4, the next caller
    // waits instead of opening a fifth.
    lock.unlock();
    std::unique_ptr<Connection> connection = Connection::Open(conninfo_, "velmora-server", error);
    if (connection && setUp_ && !setUp_(*connection, error)) connection.reset();
    if (!connection) {
        lock.lock();
        --open_;
        returned_.notify_one();
        return {};
    }
    return Lease(this, std::move(connection));
}

void Pool::Return(std::unique_ptr<Connection> connection) {
    // A request that failed half-way leaves its transaction to be ended here.
    if (connection->Ok() && connection->InTransaction()) connection->Exec("ROLLBACK");
    std::lock_guard<std::mutex> lock(mutex_);
    if (connection->Ok() && !connection->InTransaction()) {
        idle_.push_back(std::move(connection));
    } else {
        connection.reset();  // broken: a new one is made when next wanted
        --open_;
    }
    // Wakes a waiter in both cases, since a dropped connection leaves a slot to fill.
    returned_.notify_one();
}

}  // namespace velmora::server::pg
