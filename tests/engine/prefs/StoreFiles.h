/*
 * Lets tests open a store with failures reported, put raw bytes on disk or read them back, and
 * query the database through a separate SQLite connection.
 */
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/prefs/PreferenceStore.h"

// Helpers for tests that look at the store's files from the outside.
namespace prefs_test {

using engine::PreferenceStore;

// A failure is recorded but does not stop the test: null comes back, so callers check the pointer
// before using it.
inline std::unique_ptr<PreferenceStore> OpenOrDie(const std::filesystem::path& dir) {
    auto store = PreferenceStore::Open(dir);
    if (!store) {
        ADD_FAILURE() << store.Message();
        return nullptr;
    }
    return std::move(store.Value());
}

// A file that cannot be opened reads as an empty string.
inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A second, independent connection: what another process would find in the file.
class RawDatabase {
public:
    explicit RawDatabase(const std::filesystem::path& path) {
        // Without the create flag a missing file is an error, not a new empty database.
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    }
    ~RawDatabase() { sqlite3_close(_db); }
    // A copy would close the same handle twice.
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

    // Gives the first column of the first row. No row, NULL or an SQL error gives SQLite's message
    // in angle brackets instead.
    std::string Text(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        std::string out;
        if (sqlite3_prepare_v2(_db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0) != nullptr) {
            out = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        } else {
            out = "<" + std::string(sqlite3_errmsg(_db)) + ">";
        }
        // An unfinalised statement would keep sqlite3_close from closing the connection.
        sqlite3_finalize(statement);
        return out;
    }
    void Exec(const std::string& sql) {
        EXPECT_EQ(sqlite3_exec(_db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }

private:
    sqlite3* _db = nullptr;
};

}  // namespace prefs_test
