#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace engine {

// Worker threads post completions here; the frame loop runs them on the main thread, in order,
// once per frame.
class MainThreadQueue {
public:
    MainThreadQueue() = default;
    // Drops what is left unrun. Dropped work may hold the last reference to something whose
    // teardown posts once more (a service stopping its worker), so it is let go while the queue
    // still takes posts, until nothing more comes.
    ~MainThreadQueue();
    MainThreadQueue(const MainThreadQueue&) = delete;
    MainThreadQueue& operator=(const MainThreadQueue&) = delete;

    void Post(std::function<void()> work);
    // Runs what was posted before the call; work posted while draining waits for the next frame.
    // Returns how many items ran.
    int Drain();
    bool Empty() const;

private:
    mutable std::mutex _mutex;
    std::deque<std::function<void()>> _items;
};

}  // namespace engine
