#pragma once

#include "cloud/Store.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

namespace cloud {

// Funnels every write through one thread that commits whatever has queued up as one transaction:
// concurrent writers share a commit (and its fsync) instead of paying one each. Submit returns once
// the transaction holding the operation has committed.
class WriteQueue {
public:
    explicit WriteQueue(Store& store, std::size_t maxBatch = 512);
    ~WriteQueue();  // commits what is queued, then stops
    WriteQueue(const WriteQueue&) = delete;
    WriteQueue& operator=(const WriteQueue&) = delete;

    Ack Submit(WriteOperation operation);

private:
    struct Pending {
        WriteOperation operation;
        std::promise<Ack> done;
    };
    void Run();

    Store& _store;
    std::size_t _maxBatch;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Pending> _queue;
    bool _stopping = false;
    std::thread _thread;
};

}  // namespace cloud
