#include "cloud/WriteQueue.h"

namespace cloud {

WriteQueue::WriteQueue(Store& store, std::size_t maxBatch)
    : _store(store), _maxBatch(maxBatch), _thread([this] { Run(); }) {}

WriteQueue::~WriteQueue() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_one();
    _thread.join();
}

Ack WriteQueue::Submit(WriteOperation operation) {
    std::future<Ack> result;
    {
        std::lock_guard lock(_mutex);
        if (_stopping)
            return MakeError(ErrorCode::Internal, "the store is shutting down");
        _queue.push_back({std::move(operation), {}});
        result = _queue.back().done.get_future();
    }
    _wake.notify_one();
    return result.get();
}

void WriteQueue::Run() {
    while (true) {
        std::vector<Pending> batch;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [&] { return _stopping || !_queue.empty(); });
            if (_queue.empty())
                return;  // stopping, and nothing left to commit
            while (!_queue.empty() && batch.size() < _maxBatch) {
                batch.push_back(std::move(_queue.front()));
                _queue.pop_front();
            }
        }
        std::vector<WriteOperation> operations;
        operations.reserve(batch.size());
        for (auto& pending : batch)
            operations.push_back(std::move(pending.operation));
        auto results = _store.RunBatch(operations);
        for (std::size_t i = 0; i < batch.size(); ++i)
            batch[i].done.set_value(std::move(results[i]));
    }
}

}  // namespace cloud
