#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/AssetRequest.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/WorkerQueue.h"

namespace engine {

// Loads assets by address (a relative path under the content root) on worker threads and hands
// the results back through the main-thread queue. Addresses that would leave the content root
// (absolute paths, "..") fail without touching the file system.
class AssetLoader {
public:
    AssetLoader(std::filesystem::path contentRoot, MainThreadQueue& mainQueue, int workers = 2);
    ~AssetLoader();
    AssetLoader(const AssetLoader&) = delete;
    AssetLoader& operator=(const AssetLoader&) = delete;

    std::shared_ptr<AssetRequest> Request(const std::string& address);
    // Reads an asset on the calling thread; for tools and start-up code that cannot wait a frame.
    static bool ReadNow(const std::filesystem::path& root, const std::string& address,
                        std::vector<char>& bytes, std::string& error);

    // Test switch: the next `times` requests of this address fail (-1: every one).
    void FailAddress(const std::string& address, int times = -1);
    void ClearFailures();
    // Test switch: reading is paced to this many bytes per second, so progress can be watched.
    void SetBytesPerSecond(double rate) { _bytesPerSecond = rate; }

    const std::filesystem::path& ContentRoot() const { return _root; }

private:
    void Load(const std::shared_ptr<AssetRequest>& request);
    bool ShouldFail(const std::string& address);

    std::filesystem::path _root;
    MainThreadQueue& _mainQueue;
    std::mutex _mutex;  // guards _failures
    std::unordered_map<std::string, int> _failures;
    std::atomic<double> _bytesPerSecond{0};
    // Last, so that its workers stop before the members they use go away. Requests still queued
    // when the loader goes away never complete.
    WorkerQueue<std::shared_ptr<AssetRequest>> _workers;
};

// A configured reference to an asset, loaded on demand and released when no longer needed.
class AssetReference {
public:
    AssetReference() = default;
    explicit AssetReference(std::string address) : _address(std::move(address)) {}

    const std::string& Address() const { return _address; }
    bool Empty() const { return _address.empty(); }
    std::shared_ptr<AssetRequest> LoadAsync(AssetLoader& loader) {
        _request = loader.Request(_address);
        return _request;
    }
    const std::shared_ptr<AssetRequest>& Operation() const { return _request; }
    void ReleaseAsset() {
        if (_request) {
            _request->Release();
            _request.reset();
        }
    }

private:
    std::string _address;
    std::shared_ptr<AssetRequest> _request;
};

}  // namespace engine
