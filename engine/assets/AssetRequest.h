#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Routine.h"

namespace engine {

// One asset being loaded. Progress moves on a worker thread; the result, the failure and the done
// flag are set on the main thread, so game code reads them without locks.
class AssetRequest {
public:
    explicit AssetRequest(std::string address) : _address(std::move(address)) {}

    const std::string& Address() const { return _address; }
    bool Done() const { return _done; }
    // Fraction of the bytes read so far, from 0 to 1; 1 once done.
    float Progress() const { return _done ? 1.0f : _progress.load(std::memory_order_relaxed); }
    bool Succeeded() const { return _done && _error.empty() && !_released; }
    bool Failed() const { return _done && !_error.empty(); }
    const std::string& Error() const { return _error; }
    // The loaded bytes; empty until done, after a failure and after Release.
    const std::vector<char>& Bytes() const { return _bytes; }
    std::string_view Text() const { return {_bytes.data(), _bytes.size()}; }
    // Drops the loaded data; the request stays done.
    void Release() {
        _released = true;
        std::vector<char>().swap(_bytes);
    }
    bool Released() const { return _released; }

    // Inside a routine, co_await a request to wait until it is done.
    WaitUntil operator co_await() const {
        return WaitUntil([this] { return Done(); });
    }

private:
    friend class AssetLoader;
    std::string _address;
    std::atomic<float> _progress{0};
    bool _done = false;
    bool _released = false;
    std::string _error;
    std::vector<char> _bytes;
};

}  // namespace engine
