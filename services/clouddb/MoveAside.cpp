/*
 * Renames a damaged SQLite file to a time-stamped name that is still free. The main file goes
 * first, and a failure there ends the call with the companions untouched.
 */
#include "services/clouddb/MoveAside.h"

#include <chrono>
#include <ctime>
#include <string>

namespace services {

namespace {

std::string UtcStamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

}  // namespace

engine::Result<std::filesystem::path> MoveAside(const std::filesystem::path& file) {
    const std::string base = file.string() + ".corrupt-" + UtcStamp();
    std::string target = base;
    std::error_code ec;
    // A leftover log under the name also counts as taken, since the renames below would overwrite
    // it. If the plain name and "-1" are in use, "-2" is tried.
    for (int n = 1;
         std::filesystem::exists(target, ec) || std::filesystem::exists(target + "-wal", ec); ++n) {
        target = base + "-" + std::to_string(n);
    }
    std::filesystem::rename(file, target, ec);
    if (ec) {
        return engine::Error{"cannot move " + file.string() + " aside: " + ec.message()};
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        std::filesystem::path companion = file.string() + suffix;
        if (std::filesystem::exists(companion, ec)) {
            std::filesystem::rename(companion, target + suffix, ec);
            if (ec) {
                // A companion that cannot be renamed is deleted instead, to keep it from the next
                // database here.
                std::filesystem::remove(companion, ec);
            }
        }
    }
    return std::filesystem::path(target);
}

}  // namespace services
