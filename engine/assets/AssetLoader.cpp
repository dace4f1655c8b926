/*
 * Reads files under a content root in chunks on worker threads and delivers each result on the
 * main thread. Request queues a shared request and returns at once; Load reads the file on a
 * worker, updating the request's progress, then posts a closure that fills in bytes, error and the
 * done flag. The planned failures are shared between threads under a mutex, the pacing rate
 * through an atomic. ReadNow is the separate blocking route.
 */
#include "engine/assets/AssetLoader.h"

#include <chrono>
#include <fstream>
#include <thread>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr size_t ChunkSize = 64 * 1024;

// True when the address names a file inside the root without climbing out of it.
bool IsSafeAddress(const std::string& address) {
    if (address.empty() || address.find('\0') != std::string::npos) {
        return false;
    }
    std::filesystem::path path(address);
    // Joining the root with a path that has a root of its own would replace the content root. The
    // tests differ on Windows, where "C:x" and "\x" are not absolute.
    if (path.is_absolute() || path.has_root_name() || path.has_root_directory()) {
        return false;
    }
    for (auto& part : path) {
        // A whole ".." component is what counts: "a..b" passes, while "a/../b" is refused even
        // though it ends up inside.
        if (part == "..") {
            return false;
        }
    }
    return true;
}

}  // namespace

AssetLoader::AssetLoader(std::filesystem::path contentRoot, MainThreadQueue& mainQueue, int workers)
    : _root(std::move(contentRoot)),
      _mainQueue(mainQueue),
      _workers([this](std::shared_ptr<AssetRequest>& request) { Load(request); },
               {.threads = workers, .onStop = OnClose::Discard}) {}

AssetLoader::~AssetLoader() {
    _workers.Stop();
}

std::shared_ptr<AssetRequest> AssetLoader::Request(const std::string& address) {
    auto request = std::make_shared<AssetRequest>(address);
    // Refused only while the loader is being destroyed; the request then never completes.
    (void)_workers.Post(request);
    return request;
}

void AssetLoader::FailAddress(const std::string& address, int times) {
    std::lock_guard lock(_mutex);
    _failures[address] = times;
}

void AssetLoader::ClearFailures() {
    std::lock_guard lock(_mutex);
    _failures.clear();
}

// Uses up one planned failure per call, so Load calls it once per request. After a count of 2, two
// requests fail and the entry stays at 0, which passes; a negative count is left as it is and
// keeps failing.
bool AssetLoader::ShouldFail(const std::string& address) {
    std::lock_guard lock(_mutex);
    auto it = _failures.find(address);
    if (it == _failures.end() || it->second == 0) {
        return false;
    }
    if (it->second > 0) {
        --it->second;
    }
    return true;
}

// Applies the same address check as Load but goes past the workers, the simulated failures and the
// pacing. `error` is set just on failure, and `bytes` is replaced on success.
bool AssetLoader::ReadNow(const std::filesystem::path& root, const std::string& address,
                          std::vector<char>& bytes, std::string& error) {
    if (!IsSafeAddress(address)) {
        error = fmt::format("asset address '{}' is not a path inside the content folder", address);
        return false;
    }
    std::ifstream in(root / address, std::ios::binary);
    if (!in) {
        error = fmt::format("asset '{}' not found under {}", address, root.string());
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

void AssetLoader::Load(const std::shared_ptr<AssetRequest>& request) {
    std::vector<char> bytes;
    std::string error;
    const std::string& address = request->Address();
    if (ShouldFail(address)) {
        error = fmt::format("asset '{}' failed to load (simulated failure)", address);
    } else if (!IsSafeAddress(address)) {
        error = fmt::format("asset address '{}' is not a path inside the content folder", address);
    } else {
        // Opened at the end so that tellg gives the size, which sets the buffer's length and
        // scales the progress.
        std::ifstream in(_root / address, std::ios::binary | std::ios::ate);
        if (!in) {
            error = fmt::format("asset '{}' not found under {}", address, _root.string());
        } else {
            auto size = static_cast<size_t>(in.tellg());
            in.seekg(0);
            bytes.resize(size);
            size_t read = 0;
            auto started = std::chrono::steady_clock::now();
            while (read < size) {
                // A file of 150000 bytes is read as 65536, 65536 and 18928; the steps let
                // progress, pacing and the stop check run in between.
                size_t chunk = std::min(ChunkSize, size - read);
                in.read(bytes.data() + read, static_cast<std::streamsize>(chunk));
                if (!in) {
                    error = fmt::format("asset '{}' could not be read", address);
                    break;
                }
                read += chunk;
                // Relaxed order is enough because this number stands alone: the bytes reach the
                // main thread through the queue.
                request->_progress.store(static_cast<float>(read) / static_cast<float>(size),
                                         std::memory_order_relaxed);
                if (double rate = _bytesPerSecond.load(); rate > 0) {
                    // Counted from the start of the read, so one late wake-up does not delay the
                    // chunks after it. At 65536 bytes per second the second full chunk is due
                    // after 2 seconds.
                    auto due =
                        started + std::chrono::duration<double>(static_cast<double>(read) / rate);
                    std::this_thread::sleep_until(due);
                }
                // Gives up without posting, so the request stays unfinished; without this check a
                // long paced read would hold up the worker's shutdown.
                if (_workers.Stopping()) {
                    return;
                }
            }
        }
    }
    // Captures the request and not the loader, so the request stays alive until this runs and the
    // closure does not depend on the loader still existing.
    _mainQueue.Post([request, bytes = std::move(bytes), error = std::move(error)]() mutable {
        if (!error.empty()) {
            Log::Error(error);
            // A read that broke off leaves a partly filled buffer, which must not be handed out
            // beside the error.
            bytes.clear();
        }
        request->_bytes = std::move(bytes);
        request->_error = std::move(error);
        request->_done = true;
    });
}

}  // namespace engine
