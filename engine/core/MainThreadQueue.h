#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace engine {

// Worker threads post completions here; the frame loop runs them on the main thread, in order,
// once per frame.
class MainThreadQueue {
public:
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
