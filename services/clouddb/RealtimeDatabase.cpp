/*
 * Builds references from slash paths and forwards their reads and writes to the virtual Get, Set
 * and Remove of the database. A reference holds a weak pointer, which each operation locks for the
 * length of the call. When the database is gone, the callback gets a failure at once, before the
 * method returns. The typed setters turn their value into JSON text and share the path of
 * SetRawJsonValueAsync.
 */
#include "services/clouddb/RealtimeDatabase.h"

#include <nlohmann/json.hpp>

#include "services/clouddb/DbPath.h"

namespace services {

DatabaseReference RealtimeDatabase::RootReference() {
    // weak_from_this is empty unless a shared_ptr owns the database, and a reference made from an
    // empty pointer answers as if the database were closed.
    return DatabaseReference(weak_from_this(), "");
}

DatabaseReference RealtimeDatabase::GetReference(std::string_view path) {
    return DatabaseReference(weak_from_this(), DbPath::Normal(path));
}

DatabaseReference::DatabaseReference(std::weak_ptr<RealtimeDatabase> database,
                                     std::string_view path)
    : _database(std::move(database)), _path(DbPath::Normal(path)) {}

std::string DatabaseReference::Key() const {
    return DbPath::LastSegment(_path);
}

DatabaseReference DatabaseReference::Child(std::string_view path) const {
    return DatabaseReference(_database, DbPath::Child(_path, path));
}

void DatabaseReference::GetValueAsync(ReadCallback done) const {
    // The locked pointer keeps the database alive until Get returns, even if its last other owner
    // lets go meanwhile.
    if (auto database = _database.lock()) {
        database->Get(_path, std::move(done));
    } else if (done) {
        done(ReadAnswer{true, "The database is closed", DataSnapshot()});
    }
}

void DatabaseReference::SetRawJsonValueAsync(std::string jsonText, WriteCallback done) const {
    if (auto database = _database.lock()) {
        database->Set(_path, std::move(jsonText), std::move(done));
    } else if (done) {
        done(WriteAnswer{WriteAnswer::State::Rejected, "The database is closed", {}});
    }
}

void DatabaseReference::SetValueAsync(std::int64_t value, WriteCallback done) const {
    SetRawJsonValueAsync(
        nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
        std::move(done));
}

void DatabaseReference::SetValueAsync(bool value, WriteCallback done) const {
    SetRawJsonValueAsync(
        nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
        std::move(done));
}

void DatabaseReference::SetValueAsync(const std::string& value, WriteCallback done) const {
    // With the replace handler, bytes that are not valid UTF-8 become U+FFFD; the default handler
    // would throw from dump.
    SetRawJsonValueAsync(
        nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
        std::move(done));
}

void DatabaseReference::RemoveValueAsync(WriteCallback done) const {
    if (auto database = _database.lock()) {
        database->Remove(_path, std::move(done));
    } else if (done) {
        done(WriteAnswer{WriteAnswer::State::Rejected, "The database is closed", {}});
    }
}

}  // namespace services
