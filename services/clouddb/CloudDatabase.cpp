#include "services/clouddb/CloudDatabase.h"

#include <future>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "services/clouddb/DbPath.h"

namespace services {

namespace {

constexpr std::chrono::milliseconds kFirstPause{250};
constexpr std::chrono::milliseconds kLongestPause{8000};
// While writes wait, the worker looks again this often, so they leave soon after a sign-in.
constexpr std::chrono::milliseconds kIdleCheck{1000};

using Json = nlohmann::json;

// Removes the value at `segments` below `root`, and objects that this leaves empty.
void RemoveAt(Json& root, const std::vector<std::string>& segments, size_t index = 0) {
    if (index == segments.size()) {
        root = nullptr;
        return;
    }
    if (!root.is_object() || !root.contains(segments[index])) {
        return;
    }
    RemoveAt(root[segments[index]], segments, index + 1);
    if (root[segments[index]].is_null()) {
        root.erase(segments[index]);
    }
    if (root.empty()) {
        root = nullptr;
    }
}

void SetAt(Json& root, const std::vector<std::string>& segments, Json value) {
    if (value.is_null() || (value.is_object() && value.empty())) {
        RemoveAt(root, segments);
        return;
    }
    Json* node = &root;
    for (const auto& segment : segments) {
        if (!node->is_object()) {
            *node = Json::object();
        }
        node = &(*node)[segment];
    }
    *node = std::move(value);
}

// Lays a pending write over the value read at `readPath`.
void Overlay(Json& value, const std::string& readPath, const PendingWrite& write) {
    auto readSegments = DbPath::Split(readPath);
    auto writeSegments = DbPath::Split(write.path);
    Json written = write.remove ? Json() : Json::parse(write.jsonText, nullptr, false);
    if (written.is_discarded()) {
        return;
    }
    if (writeSegments.size() >= readSegments.size()) {
        std::vector<std::string> below(
            writeSegments.begin() + static_cast<long>(readSegments.size()), writeSegments.end());
        SetAt(value, below, std::move(written));
        return;
    }
    // The write replaced a subtree that holds the path read.
    const Json* node = &written;
    for (size_t i = writeSegments.size(); i < readSegments.size(); ++i) {
        if (!node->is_object() || !node->contains(readSegments[i])) {
            value = nullptr;
            return;
        }
        node = &(*node)[readSegments[i]];
    }
    value = *node;
}

}  // namespace

engine::Result<std::shared_ptr<CloudDatabase>> CloudDatabase::Create(
    std::unique_ptr<DatabaseBackend> backend, std::shared_ptr<CloudIdentity> identity,
    engine::MainThreadQueue& mainThread, const std::filesystem::path& journalFile) {
    auto journal = PendingWrites::Open(journalFile);
    if (!journal.Ok()) {
        return journal.GetError();
    }
    std::shared_ptr<CloudDatabase> database(new CloudDatabase(
        std::move(backend), std::move(identity), mainThread, std::move(journal).Value()));
    std::weak_ptr<CloudDatabase> weak = database;
    database
        ->_deletedListener = database->_identity->AddAccountDeletedListener([weak](
                                                                                const std::string&
                                                                                    uid) {
        if (auto alive = weak.lock()) {
            alive->Enqueue(Operation{Operation::Kind::DropAccount, uid, {}, false, {}, {}, {}, {}});
        }
    });
    return database;
}

CloudDatabase::CloudDatabase(std::unique_ptr<DatabaseBackend> backend,
                             std::shared_ptr<CloudIdentity> identity,
                             engine::MainThreadQueue& mainThread,
                             std::unique_ptr<PendingWrites> journal)
    : _backend(std::move(backend)),
      _identity(std::move(identity)),
      _mainThread(mainThread),
      _journal(std::move(journal)) {
    _thread = std::thread([this] { Run(); });
}

CloudDatabase::~CloudDatabase() {
    _identity->RemoveAccountDeletedListener(_deletedListener);
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    _thread.join();
}

void CloudDatabase::Enqueue(Operation operation) {
    {
        std::lock_guard lock(_mutex);
        _queue.push_back(std::move(operation));
    }
    _wake.notify_one();
}

void CloudDatabase::Get(const std::string& path, ReadCallback done) {
    auto uid = _identity->CurrentUid();
    if (!uid) {
        _mainThread.Post([done = std::move(done), path] {
            if (done) {
                done(ReadAnswer{true, "Nobody is signed in",
                                DataSnapshot(DbPath::LastSegment(path), nullptr)});
            }
        });
        return;
    }
    Enqueue(Operation{
        Operation::Kind::Read, *uid, DbPath::Normal(path), false, {}, std::move(done), {}, {}});
}

void CloudDatabase::Set(const std::string& path, std::string jsonText, WriteCallback done) {
    auto uid = _identity->CurrentUid();
    if (!uid) {
        engine::Log::Error("[CloudDB] A write to " + path + " was dropped: nobody is signed in");
        _mainThread.Post([done = std::move(done)] {
            if (done) {
                done(WriteAnswer{WriteAnswer::State::Rejected, "Nobody is signed in"});
            }
        });
        return;
    }
    bool remove = false;
    auto parsed = Json::parse(jsonText, nullptr, false);
    if (parsed.is_discarded()) {
        _mainThread.Post([done = std::move(done)] {
            if (done) {
                done(WriteAnswer{WriteAnswer::State::Rejected, "The value is not JSON"});
            }
        });
        return;
    }
    remove = parsed.is_null();
    Enqueue(Operation{Operation::Kind::Write,
                      *uid,
                      DbPath::Normal(path),
                      remove,
                      remove ? std::string() : jsonText,
                      {},
                      std::move(done),
                      {}});
}

void CloudDatabase::Remove(const std::string& path, WriteCallback done) {
    auto uid = _identity->CurrentUid();
    if (!uid) {
        engine::Log::Error("[CloudDB] A removal of " + path + " was dropped: nobody is signed in");
        _mainThread.Post([done = std::move(done)] {
            if (done) {
                done(WriteAnswer{WriteAnswer::State::Rejected, "Nobody is signed in"});
            }
        });
        return;
    }
    Enqueue(Operation{
        Operation::Kind::Write, *uid, DbPath::Normal(path), true, {}, {}, std::move(done), {}});
}

std::int64_t CloudDatabase::PendingCount(const std::string& uid) {
    std::promise<std::int64_t> count;
    auto answer = count.get_future();
    Operation query{Operation::Kind::Count, uid, {}, false, {}, {}, {}, {}};
    query.countDone = [&count](std::int64_t n) { count.set_value(n); };
    Enqueue(std::move(query));
    return answer.get();
}

void CloudDatabase::Run() {
    auto nextCheck = Clock::now() + kIdleCheck;
    for (;;) {
        std::optional<Operation> operation;
        bool stopping = false;
        {
            std::unique_lock lock(_mutex);
            auto wakeAt = _pauseUntil ? *_pauseUntil : nextCheck;
            _wake.wait_until(lock, wakeAt, [this] { return _stopping || !_queue.empty(); });
            stopping = _stopping;
            if (!_queue.empty()) {
                operation = std::move(_queue.front());
                _queue.pop_front();
            }
        }
        if (operation) {
            if (stopping && operation->kind == Operation::Kind::Write) {
                // Shutting down: keep the write for the next start instead of sending it now.
                if (!_deletedAccounts.contains(operation->uid)) {
                    _journal->Append(operation->uid, operation->path, operation->remove,
                                     operation->jsonText);
                }
                continue;
            }
            Handle(*operation);
        } else if (stopping) {
            return;
        }
        // Pending writes are retried when a pause ends and looked at now and then otherwise (they
        // may belong to an account that has just signed in), however busy the queue is.
        auto now = Clock::now();
        bool due = _pauseUntil ? now >= *_pauseUntil : now >= nextCheck;
        if (due && !stopping) {
            nextCheck = now + kIdleCheck;
            if (auto uid = _identity->CurrentUid(); uid && _journal->Count(*uid) > 0) {
                Flush(*uid);
            } else {
                NoteReachable();
            }
        }
    }
}

void CloudDatabase::Handle(Operation& operation) {
    switch (operation.kind) {
        case Operation::Kind::Read:
            HandleRead(operation);
            break;
        case Operation::Kind::Write:
            HandleWrite(operation);
            break;
        case Operation::Kind::DropAccount:
            _deletedAccounts.insert(operation.uid);
            _journal->DropAccount(operation.uid);
            break;
        case Operation::Kind::Count:
            operation.countDone(_journal->Count(operation.uid));
            break;
    }
}

template <typename T, typename Call>
Outcome<T> CloudDatabase::AsAccount(const std::string& uid, Call call) {
    auto identity = _identity->GetIdentity(uid, false);
    if (!identity.Ok()) {
        return identity.Error();
    }
    Outcome<T> outcome = call(identity.Value().idToken);
    if (outcome.Ok() || KindOf(outcome.Error()) != FailureKind::Unauthorized) {
        return outcome;
    }
    identity = _identity->GetIdentity(uid, true);
    if (!identity.Ok()) {
        return identity.Error();
    }
    return call(identity.Value().idToken);
}

bool CloudDatabase::Flush(const std::string& uid) {
    if (_identity->CurrentUid() != uid) {
        return true;  // the account's writes wait until it signs in again
    }
    while (auto write = _journal->Oldest(uid)) {
        auto outcome = AsAccount<Unit>(uid, [&](const std::string& token) {
            return write->remove ? _backend->Remove(token, write->path)
                                 : _backend->Set(token, write->path, write->jsonText);
        });
        if (outcome.Ok()) {
            _journal->Acknowledge(write->seq);
            continue;
        }
        auto kind = KindOf(outcome.Error());
        if (kind == FailureKind::Rejected) {
            engine::Log::Error("[CloudDB] The database refused a write to " + write->path + ": " +
                               outcome.Error().message);
            _rejected.insert(write->seq);
            _journal->Acknowledge(write->seq);
            continue;
        }
        NoteUnreachable();
        return false;
    }
    NoteReachable();
    return true;
}

void CloudDatabase::NoteUnreachable() {
    _pause = _pause.count() == 0 ? kFirstPause : std::min(_pause * 2, kLongestPause);
    _pauseUntil = Clock::now() + _pause;
}

void CloudDatabase::NoteReachable() {
    _pause = std::chrono::milliseconds(0);
    _pauseUntil.reset();
}

void CloudDatabase::HandleWrite(Operation& operation) {
    WriteAnswer answer;
    if (_deletedAccounts.contains(operation.uid)) {
        answer = {WriteAnswer::State::Rejected, "The account has been deleted"};
    } else if (auto seq = _journal->Append(operation.uid, operation.path, operation.remove,
                                           operation.jsonText);
               seq == 0) {
        answer = {WriteAnswer::State::Rejected, "The write could not be recorded"};
    } else {
        if (!InPause()) {
            Flush(operation.uid);
        }
        if (_rejected.contains(seq)) {
            answer = {WriteAnswer::State::Rejected, "The database refused the write"};
        } else if (_journal->Contains(seq)) {
            answer = {WriteAnswer::State::Pending,
                      "The database cannot be reached; the write will be retried"};
        }
    }
    // Earlier writes had their answers when they were made; what was refused since is logged.
    _rejected.clear();
    if (operation.writeDone) {
        _mainThread.Post([done = std::move(operation.writeDone), answer] { done(answer); });
    }
}

void CloudDatabase::HandleRead(Operation& operation) {
    if (!InPause()) {
        Flush(operation.uid);
    }
    ReadAnswer answer;
    auto outcome = AsAccount<std::string>(operation.uid, [&](const std::string& token) {
        return _backend->Get(token, operation.path);
    });
    if (!outcome.Ok()) {
        answer.IsFaulted = true;
        answer.Error = outcome.Error().message;
        answer.Snapshot = DataSnapshot(DbPath::LastSegment(operation.path), nullptr);
    } else {
        auto value = Json::parse(outcome.Value(), nullptr, false);
        if (value.is_discarded()) {
            answer.IsFaulted = true;
            answer.Error = "The database sent a value that is not JSON";
        } else {
            if (_pauseUntil) {
                _pauseUntil = Clock::now();  // reachable again: deliver what waits without delay
            }
            for (const auto& write : _journal->Overlapping(operation.uid, operation.path)) {
                Overlay(value, operation.path, write);
            }
            answer.Snapshot = DataSnapshot(DbPath::LastSegment(operation.path),
                                           std::make_shared<const Json>(std::move(value)));
        }
    }
    if (operation.readDone) {
        _mainThread.Post(
            [done = std::move(operation.readDone), answer = std::move(answer)] { done(answer); });
    }
}

}  // namespace services
