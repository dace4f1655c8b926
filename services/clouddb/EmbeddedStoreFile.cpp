/*
 * Tests the embedded cloud's SQLite file before the core uses it and moves a damaged one out of
 * the way. The check returns the complaint as text, with an empty string meaning no complaint, and
 * closes its connection before the move begins.
 */
#include "services/clouddb/EmbeddedStoreFile.h"

#include <sqlite3.h>

#include "engine/core/Log.h"
#include "services/clouddb/MoveAside.h"

namespace services {

std::string UnreadableReason(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        return {};
    }
    sqlite3* db = nullptr;
    // Read-write so that a write-ahead log left by a killed process is recovered, as the store
    // itself would; the check writes nothing else.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::string message = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
        // SQLite may hand back a handle even when the open fails, and it must be closed too;
        // closing null does nothing.
        sqlite3_close(db);
        return message;
    }
    // Waits up to ten seconds for a lock, so that a briefly busy file is not taken for a damaged
    // one.
    sqlite3_busy_timeout(db, 10'000);
    std::string result;
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK) {
        result = sqlite3_errmsg(db);
    } else {
        int rc = sqlite3_step(check);
        // A healthy file gives the single row "ok"; otherwise the first row describes a problem
        // and serves as the reason.
        if (rc == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
            result = text != nullptr ? text : "";
        } else {
            result = sqlite3_errmsg(db);
        }
    }
    // The statement must go first, because sqlite3_close refuses to close a connection with an
    // open statement.
    sqlite3_finalize(check);
    sqlite3_close(db);
    return result == "ok" ? std::string() : result;
}

bool SetAsideWhenUnreadable(const std::filesystem::path& file, std::string& error) {
    const std::string why = UnreadableReason(file);
    if (why.empty()) {
        return true;
    }
    auto aside = MoveAside(file);
    if (!aside.Ok()) {
        error = "the embedded cloud database " + file.string() + " cannot be read (" + why +
                ") and " + aside.Message();
        return false;
    }
    engine::Log::Error("[CloudDB] The embedded cloud database " + file.string() +
                       " could not be read (" + why + "); it was moved to " +
                       aside.Value().string() + " and the cloud starts with a fresh one");
    return true;
}

}  // namespace services
