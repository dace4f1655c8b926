#pragma once

#include "cloud/Store.h"

#include <engine/core/WorkerQueue.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <vector>

namespace cloud {

// Funnels every write through the store's writer lanes. Each lane is one thread that commits
// whatever has queued up for it as one transaction: concurrent writers share a commit (and its
// fsync) instead of paying one each. A user's writes always take the same lane, so they commit in
// the order they were submitted. Submit returns once the transaction holding the operation has
// committed.
class WriteQueue {
public:
    explicit WriteQueue(Store& store, std::size_t maxBatch = 512);
    ~WriteQueue();  // commits what is queued, then stops
    WriteQueue(const WriteQueue&) = delete;
    WriteQueue& operator=(const WriteQueue&) = delete;

    Ack Submit(WriteOperation operation);
    // Calls `done` on the lane's thread once the operation's transaction committed (or failed),
    // or at once when the queue is stopping.
    void SubmitAsync(WriteOperation operation, std::function<void(Ack)> done);

private:
    struct Pending {
        WriteOperation operation;
        std::function<void(Ack)> done;
    };
    using Lane = engine::WorkerQueue<Pending>;

    Store& _store;
    std::atomic<std::size_t> _nextLane{0};
    std::vector<std::unique_ptr<Lane>> _lanes;
};

}  // namespace cloud
