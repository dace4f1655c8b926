/*
 * Hands work between threads by swapping the whole list out under the lock and handling it after
 * the lock is released.
 */
#include "engine/core/MainThreadQueue.h"

namespace engine {

MainThreadQueue::~MainThreadQueue() {
    for (;;) {
        std::deque<std::function<void()>> dropped;
        {
            std::lock_guard lock(_mutex);
            dropped.swap(_items);
        }
        if (dropped.empty()) {
            return;
        }
        dropped.clear();
    }
}

void MainThreadQueue::Post(std::function<void()> work) {
    std::lock_guard lock(_mutex);
    _items.push_back(std::move(work));
}

int MainThreadQueue::Drain() {
    std::deque<std::function<void()>> batch;
    {
        // The lock covers only the swap: the mutex isn't recursive, so work that calls Post would
        // deadlock if it were still held.
        std::lock_guard lock(_mutex);
        batch.swap(_items);
    }
    for (auto& work : batch) {
        work();
    }
    return static_cast<int>(batch.size());
}

bool MainThreadQueue::Empty() const {
    std::lock_guard lock(_mutex);
    return _items.empty();
}

}  // namespace engine
