#pragma once

#include <filesystem>

#include "engine/core/Result.h"

namespace services {

// Renames an SQLite file and its write-ahead companions (-wal, -shm) to one free name,
// `FILE.corrupt-YYYYMMDDTHHMMSSZ` (with `-N` when taken), and returns that name. A stale
// write-ahead log left behind would be replayed into the fresh file made in its place.
engine::Result<std::filesystem::path> MoveAside(const std::filesystem::path& file);

}  // namespace services
