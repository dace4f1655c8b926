#include "cloud/WriteQueue.h"

#include <functional>

namespace cloud {

WriteQueue::WriteQueue(Store& store, std::size_t maxBatch) : _store(store) {
    int lanes = std::max(1, store.WriterLanes());
    for (int lane = 0; lane < lanes; ++lane) {
        auto commit = [this, lane](std::vector<Pending>& batch) {
            std::vector<WriteOperation> operations;
            operations.reserve(batch.size());
            for (auto& pending : batch)
                operations.push_back(std::move(pending.operation));
            auto results = _store.RunBatch(operations, lane);
            for (std::size_t i = 0; i < batch.size(); ++i)
                batch[i].done(std::move(results[i]));
            // What the callbacks hold (a caller's connection, say) goes now, not when the next
            // batch arrives.
            batch.clear();
        };
        _lanes.push_back(std::make_unique<Lane>(
            commit, Lane::Options{1, engine::OnClose::Drain, std::max<std::size_t>(1, maxBatch)}));
    }
}

WriteQueue::~WriteQueue() {
    for (auto& lane : _lanes)
        lane->Stop();
}

Ack WriteQueue::Submit(WriteOperation operation) {
    std::promise<Ack> answer;
    auto result = answer.get_future();
    SubmitAsync(std::move(operation), [&answer](Ack a) { answer.set_value(std::move(a)); });
    return result.get();
}

void WriteQueue::SubmitAsync(WriteOperation operation, std::function<void(Ack)> done) {
    // Operations of no known user (refresh tokens) spread over the lanes.
    std::size_t lane = operation.uid.empty()
                           ? _nextLane.fetch_add(1) % _lanes.size()
                           : std::hash<std::string>{}(operation.uid) % _lanes.size();
    // Post drops the item when it refuses it, so the callback is kept back for that case.
    auto callback = std::make_shared<std::function<void(Ack)>>(std::move(done));
    bool posted = _lanes[lane]->Post(
        {std::move(operation), [callback](Ack a) { (*callback)(std::move(a)); }});
    if (!posted)
        (*callback)(MakeError(ErrorCode::Internal, "the store is shutting down"));
}

}  // namespace cloud
