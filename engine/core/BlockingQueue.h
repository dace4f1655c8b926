#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace engine {

// What closing a queue does with the items still in it.
enum class OnClose { Drain, Discard };

// A queue that many threads push to and pop from; pops wait until there is an item or the queue
// is closed. Once closed it takes no more items; pops then return what is left (none after
// OnClose::Discard) and finally nothing.
template <typename T>
class BlockingQueue {
public:
    using Clock = std::chrono::steady_clock;

    // False, and the item is dropped, once the queue is closed.
    [[nodiscard]] bool Push(T item) {
        {
            std::lock_guard lock(_mutex);
            if (_closed)
                return false;
            _items.push_back(std::move(item));
        }
        _wake.notify_one();
        return true;
    }

    // The next item; nullopt only when the queue is closed and empty.
    std::optional<T> Pop() {
        std::unique_lock lock(_mutex);
        _wake.wait(lock, [this] { return _closed || !_items.empty(); });
        return TakeFront();
    }

    // As Pop, but also nullopt when the deadline passes first; Closed() tells the two apart.
    std::optional<T> PopUntil(Clock::time_point deadline) {
        std::unique_lock lock(_mutex);
        _wake.wait_until(lock, deadline, [this] { return _closed || !_items.empty(); });
        return TakeFront();
    }

    // Up to `max` items at once (at least one); empty only when the queue is closed and empty.
    std::vector<T> PopBatch(std::size_t max) {
        std::unique_lock lock(_mutex);
        _wake.wait(lock, [this] { return _closed || !_items.empty(); });
        std::vector<T> batch;
        while (!_items.empty() && batch.size() < std::max<std::size_t>(max, 1)) {
            batch.push_back(std::move(_items.front()));
            _items.pop_front();
        }
        return batch;
    }

    // Wakes every waiting pop. Closing twice is harmless; the first mode counts for the items.
    void Close(OnClose mode) {
        {
            std::lock_guard lock(_mutex);
            if (!_closed && mode == OnClose::Discard)
                _items.clear();
            _closed = true;
        }
        _wake.notify_all();
    }

    bool Closed() const {
        std::lock_guard lock(_mutex);
        return _closed;
    }

    std::size_t Size() const {
        std::lock_guard lock(_mutex);
        return _items.size();
    }

private:
    std::optional<T> TakeFront() {
        if (_items.empty())
            return std::nullopt;
        std::optional<T> item(std::move(_items.front()));
        _items.pop_front();
        return item;
    }

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<T> _items;
    bool _closed = false;
};

}  // namespace engine
