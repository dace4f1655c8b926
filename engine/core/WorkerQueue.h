#pragma once

#include <atomic>
#include <functional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/BlockingQueue.h"

namespace engine {

// Worker threads that take posted items from one queue and hand each to a handler. Stop (also
// run by the destructor) closes the queue, lets the workers finish the item in hand, and, with
// OnClose::Drain, every item still queued; then it joins them. A handler that uses its owner's
// members needs the WorkerQueue declared after them (destroyed first) or Stop called first.
template <typename T>
class WorkerQueue {
public:
    struct Options {
        int threads = 1;
        OnClose onStop = OnClose::Drain;
        // Items handed over at once to a handler taking std::vector<T>&.
        std::size_t maxBatch = 1;
    };

    // The handler takes T& (one item at a time) or std::vector<T>& (a batch of up to maxBatch).
    template <typename Handler>
    explicit WorkerQueue(Handler handler, Options options = {}) : _options(options) {
        int threads = std::max(1, options.threads);
        _threads.reserve(static_cast<std::size_t>(threads));
        for (int i = 0; i < threads; ++i)
            _threads.emplace_back([this, handler] { Run(handler); });
    }
    ~WorkerQueue() { Stop(); }
    WorkerQueue(const WorkerQueue&) = delete;
    WorkerQueue& operator=(const WorkerQueue&) = delete;
    WorkerQueue(WorkerQueue&&) = delete;
    WorkerQueue& operator=(WorkerQueue&&) = delete;

    // False, and the item is dropped, once Stop has begun.
    [[nodiscard]] bool Post(T item) { return _queue.Push(std::move(item)); }

    // True from the start of Stop: long handlers check it to give up early.
    bool Stopping() const { return _stopping.load(std::memory_order_acquire); }

    // Items waiting for a worker.
    std::size_t Pending() const { return _queue.Size(); }

    // True on one of this queue's own threads, where Stop would have to join itself: an owner
    // whose last reference a job lets go of there hands the stop to another thread.
    bool IsWorkerThread() const {
        const auto self = std::this_thread::get_id();
        for (const auto& thread : _threads) {
            if (thread.get_id() == self)
                return true;
        }
        return false;
    }

    // Must not be called from a worker. Calling it twice is harmless.
    void Stop() {
        _stopping.store(true, std::memory_order_release);
        _queue.Close(_options.onStop);
        for (auto& thread : _threads) {
            if (thread.joinable())
                thread.join();
        }
    }

private:
    template <typename Handler>
    void Run(Handler& handler) {
        if constexpr (std::is_invocable_v<Handler&, std::vector<T>&>) {
            for (auto batch = _queue.PopBatch(_options.maxBatch); !batch.empty();
                 batch = _queue.PopBatch(_options.maxBatch)) {
                handler(batch);
            }
        } else {
            static_assert(std::is_invocable_v<Handler&, T&>,
                          "a WorkerQueue handler takes T& or std::vector<T>&");
            while (auto item = _queue.Pop())
                handler(*item);
        }
    }

    Options _options;
    BlockingQueue<T> _queue;
    std::atomic<bool> _stopping{false};
    std::vector<std::thread> _threads;
};

}  // namespace engine
