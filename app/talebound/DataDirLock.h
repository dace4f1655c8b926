#pragma once

#include <filesystem>

#include "engine/core/Result.h"

namespace talebound {

// Holds the data directory for one game process: two games writing one preference store and one
// cloud journal would each see the other's writes disappear under them. The lock is an advisory
// lock on a file in the directory, released when the process ends, also when it is killed.
class DataDirLock {
public:
    static engine::Result<DataDirLock> Acquire(const std::filesystem::path& dataDir);

    DataDirLock(DataDirLock&& other) noexcept;
    DataDirLock& operator=(DataDirLock&& other) noexcept;
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;
    ~DataDirLock();

private:
    explicit DataDirLock(int fd) : _fd(fd) {}
    int _fd = -1;
};

}  // namespace talebound
