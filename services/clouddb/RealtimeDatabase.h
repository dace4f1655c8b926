#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "services/clouddb/DataSnapshot.h"

namespace services {

// The answer to a read, delivered on the main thread.
struct ReadAnswer {
    bool IsFaulted = false;
    std::string Error;  // why the read failed
    DataSnapshot Snapshot;
};

// What became of a write, delivered on the main thread.
struct WriteAnswer {
    enum class State {
        Acknowledged,  // the database has stored it
        Pending,       // not delivered yet; kept on disk and retried until it is
        Rejected,      // refused for good (not signed in, a path outside the account, too large)
    };
    State state = State::Acknowledged;
    std::string Error;
    // The database's error code ("BAD_PATH", "TOO_LARGE"...) of a write refused before it was
    // recorded; empty otherwise.
    std::string Code;
    bool Stored() const { return state == State::Acknowledged; }
};

using ReadCallback = std::function<void(const ReadAnswer&)>;
using WriteCallback = std::function<void(const WriteAnswer&)>;

class DatabaseReference;

// A JSON tree addressed by slash paths, read and written asynchronously as the signed-in account.
// Answers come back on the main thread, through its queue.
class RealtimeDatabase : public std::enable_shared_from_this<RealtimeDatabase> {
public:
    virtual ~RealtimeDatabase() = default;

    virtual void Get(const std::string& path, ReadCallback done) = 0;
    // `jsonText` replaces the value or subtree at `path`; null removes it.
    virtual void Set(const std::string& path, std::string jsonText, WriteCallback done) = 0;
    virtual void Remove(const std::string& path, WriteCallback done) = 0;

    DatabaseReference RootReference();
    DatabaseReference GetReference(std::string_view path);
};

// A path in the database. Cheap to copy; a reference outliving its database answers every read
// with a failure and drops writes.
class DatabaseReference {
public:
    DatabaseReference() = default;
    DatabaseReference(std::weak_ptr<RealtimeDatabase> database, std::string_view path);

    const std::string& Path() const { return _path; }
    std::string Key() const;
    DatabaseReference Child(std::string_view path) const;
    bool Valid() const { return !_database.expired(); }

    void GetValueAsync(ReadCallback done) const;
    void SetValueAsync(std::int64_t value, WriteCallback done = {}) const;
    void SetValueAsync(int value, WriteCallback done = {}) const {
        SetValueAsync(std::int64_t{value}, std::move(done));
    }
    void SetValueAsync(bool value, WriteCallback done = {}) const;
    void SetValueAsync(const std::string& value, WriteCallback done = {}) const;
    void SetValueAsync(const char* value, WriteCallback done = {}) const {
        SetValueAsync(std::string(value), std::move(done));
    }
    void SetRawJsonValueAsync(std::string jsonText, WriteCallback done = {}) const;
    void RemoveValueAsync(WriteCallback done = {}) const;

private:
    std::weak_ptr<RealtimeDatabase> _database;
    std::string _path;
};

}  // namespace services
