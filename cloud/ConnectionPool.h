#pragma once

#include "cloud/CloudCore.h"

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace cloud {

// A fixed number of database connections shared by the threads that read. A connection that a
// reader found broken is dropped and a new one is made on its next use, so a database that
// restarted costs no request more than the retry the store chooses to make.
template <typename Connection>
class ConnectionPool {
public:
    using Factory = std::function<std::unique_ptr<Connection>()>;

    // Makes every connection up front; the factory's exception reaches the caller.
    ConnectionPool(std::size_t size, Factory make) : _make(std::move(make)) {
        for (std::size_t i = 0; i < std::max<std::size_t>(1, size); ++i)
            _idle.push_back(_make());
    }

    // Runs body(connection) on an idle connection, waiting for one when all are busy. An
    // exception from the body becomes an Internal error "store: ..."; when isBroken(exception)
    // says the connection is unusable, it is remade and the body runs once more (reads only:
    // the body must be safe to repeat).
    template <typename T, typename Body>
    Outcome<T> With(Body&& body,
                    const std::function<bool(const std::exception&)>& isBroken = nullptr) {
        Lease lease(*this);
        std::string failure;
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                if (!lease.connection)
                    lease.connection = _make();
                return Outcome<T>(body(*lease.connection));
            } catch (const std::exception& e) {
                failure = e.what();
                bool broken = isBroken && isBroken(e);
                if (broken)
                    lease.connection.reset();
                if (!broken)
                    break;
            }
        }
        return MakeError(ErrorCode::Internal, "store: " + failure);
    }

private:
    // Takes an idle connection (possibly empty: made on use) and gives it back when it ends.
    struct Lease {
        explicit Lease(ConnectionPool& p) : pool(p) {
            std::unique_lock lock(pool._mutex);
            pool._available.wait(lock, [&] { return !pool._idle.empty(); });
            connection = std::move(pool._idle.back());
            pool._idle.pop_back();
        }
        ~Lease() {
            {
                std::lock_guard lock(pool._mutex);
                pool._idle.push_back(std::move(connection));
            }
            pool._available.notify_one();
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        ConnectionPool& pool;
        std::unique_ptr<Connection> connection;
    };

    Factory _make;
    std::mutex _mutex;
    std::condition_variable _available;
    std::vector<std::unique_ptr<Connection>> _idle;
};

}  // namespace cloud
