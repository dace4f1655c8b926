/*
 * Takes an exclusive flock on a file in the data directory and keeps its descriptor open while the
 * object owns it. Closing the descriptor gives the lock up, so a move hands it over and leaves -1
 * behind, which the destructor skips.
 */
#include "app/talebound/DataDirLock.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fmt/format.h>

namespace talebound {

engine::Result<DataDirLock> DataDirLock::Acquire(const std::filesystem::path& dataDir) {
    const auto file = dataDir / "talebound.lock";
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return engine::Error{
            fmt::format("cannot open {}: {}", file.string(), std::strerror(errno))};
    }
    // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK instead of waiting for the
    // other game to end.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first because close may overwrite errno.
        int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            return engine::Error{fmt::format(
                "another Talebound is already running on the data directory {}; close it, or "
                "start this one with another --data-dir",
                dataDir.string())};
        }
        return engine::Error{
            fmt::format("cannot lock {}: {}", file.string(), std::strerror(error))};
    }
    return DataDirLock(fd);
}

DataDirLock::DataDirLock(DataDirLock&& other) noexcept : _fd(std::exchange(other._fd, -1)) {}

DataDirLock& DataDirLock::operator=(DataDirLock&& other) noexcept {
    if (this != &other) {
        // The lock held so far is released before the other one is taken over.
        if (_fd >= 0)
            ::close(_fd);
        _fd = std::exchange(other._fd, -1);
    }
    return *this;
}

DataDirLock::~DataDirLock() {
    if (_fd >= 0)
        ::close(_fd);
}

}  // namespace talebound
