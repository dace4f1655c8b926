/*
 * Accepts reads and writes on the caller's thread and carries them out on one worker thread. A
 * write passes through Record into the journal and then the queue; the worker's Flush sends the
 * journal's writes oldest first, and HandleWrite works out the answer from what became of that
 * write. A read flushes first, asks the backend, and has the writes still pending laid over the
 * value. Failed deliveries set a pause that Run waits out before it retries. The journal is the
 * source of what gets sent; a queued write operation only prompts delivery and carries the
 * callback.
 */
#include "services/clouddb/CloudDatabase.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "services/clouddb/DbPath.h"
#include "services/clouddb/WriteRules.h"

namespace services {

namespace {

constexpr std::chrono::milliseconds kFirstPause{250};
constexpr std::chrono::milliseconds kLongestPause{8000};
// While writes wait, the worker looks again this often, so they leave soon after a sign-in.
constexpr std::chrono::milliseconds kIdleCheck{1000};

using Json = nlohmann::json;

// Removes the value at `segments` below `root`, and objects that this leaves empty.
void RemoveAt(Json& root, const std::vector<std::string>& segments, size_t index = 0) {
    // The path is used up, so this is the value to remove. It becomes null, and the caller one
    // level up erases its key.
    if (index == segments.size()) {
        root = nullptr;
        return;
    }
    if (!root.is_object() || !root.contains(segments[index])) {
        return;
    }
    RemoveAt(root[segments[index]], segments, index + 1);
    // Null marks a child that was removed or emptied. Removing a/b from {"a":{"b":1}} erases b,
    // which empties a and turns it null, so a is erased too and the root ends as null.
    if (root[segments[index]].is_null()) {
        root.erase(segments[index]);
    }
    if (root.empty()) {
        root = nullptr;
    }
}

void SetAt(Json& root, const std::vector<std::string>& segments, Json value) {
    // Null and an empty object both count as no value, so writing either is a removal and prunes
    // the parents as well.
    if (value.is_null() || (value.is_object() && value.empty())) {
        RemoveAt(root, segments);
        return;
    }
    Json* node = &root;
    for (const auto& segment : segments) {
        // A scalar or null on the way gives way to an object: setting a/b to 2 over {"a":5} yields
        // {"a":{"b":2}}.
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
    // Text that does not parse leaves the value read as it was.
    if (written.is_discarded()) {
        return;
    }
    // Only the path lengths are compared, so the caller must pass a write whose path contains the
    // path read or lies within it. For a read of a and a write to a/b, the rest is b and only that
    // child changes; with equal paths the rest is empty and the whole value is replaced.
    if (writeSegments.size() >= readSegments.size()) {
        std::vector<std::string> below(
            writeSegments.begin() + static_cast<long>(readSegments.size()), writeSegments.end());
        SetAt(value, below, std::move(written));
        return;
    }
    // The write replaced a subtree that holds the path read.
    const Json* node = &written;
    // Follows the rest of the read path into the written value. A read of a/b/c under a write of
    // {"b":{"c":7}} to a gives 7. A missing step gives null, since the write replaced all that was
    // there; a removal ends the same way.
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
    // Uses new because make_shared cannot reach the private constructor.
    std::shared_ptr<CloudDatabase> database(new CloudDatabase(
        std::move(backend), std::move(identity), mainThread, std::move(journal).Value()));
    // The listener holds a weak pointer so that the identity does not keep the database alive.
    std::weak_ptr<CloudDatabase> weak = database;
    database->_deletedListener =
        database->_identity->AddAccountDeletedListener([weak](const std::string& uid) {
            if (auto alive = weak.lock()) {
                {
                    // The account is marked before its writes are dropped, so a Record that starts
                    // after the drop is turned away instead of filling the journal again.
                    std::lock_guard lock(alive->_deletedMutex);
                    alive->_deletedAccounts.insert(uid);
                }
                alive->_journal->DropAccount(uid);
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
    // Started in the body, once the members that Run uses have been initialised.
    _thread = std::thread([this] { Run(); });
}

CloudDatabase::~CloudDatabase() {
    _identity->RemoveAccountDeletedListener(_deletedListener);
    // What is queued is dropped: every write is in the journal already and goes out next start.
    _queue.Close(engine::OnClose::Discard);
    // The worker uses the other members, so it must have ended before they are destroyed. Closing
    // the queue first is what lets Run return.
    _thread.join();
}

void CloudDatabase::Enqueue(Operation operation) {
    // Fails only while the database is being destroyed, when nobody waits for the answer.
    (void)_queue.Push(std::move(operation));
}

bool CloudDatabase::IsDeleted(const std::string& uid) const {
    // Callers of Set and Remove read this set while the deletion listener may be adding to it.
    std::lock_guard lock(_deletedMutex);
    return _deletedAccounts.contains(uid);
}

// Posts the answer instead of calling back directly, so even an immediate refusal does not run the
// callback inside Set or Remove. An empty callback is skipped.
void CloudDatabase::Answer(WriteCallback done, WriteAnswer answer) {
    if (done) {
        _mainThread.Post([done = std::move(done), answer = std::move(answer)] { done(answer); });
    }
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
    // The uid is fixed at the time of the call, so a later change of account does not make the
    // queued read run as someone else.
    Enqueue(Operation{Operation::Kind::Read, *uid, DbPath::Normal(path), 0, std::move(done), {}});
}

void CloudDatabase::Set(const std::string& path, std::string jsonText, WriteCallback done) {
    auto uid = _identity->CurrentUid();
    if (!uid) {
        engine::Log::Error("[CloudDB] A write to " + path + " was dropped: nobody is signed in");
        Answer(std::move(done), {WriteAnswer::State::Rejected, "Nobody is signed in", {}});
        return;
    }
    auto parsed = Json::parse(jsonText, nullptr, false);
    if (parsed.is_discarded()) {
        if (!done) {
            engine::Log::Error("[CloudDB] The write to " + path + " was refused: not JSON");
        }
        Answer(std::move(done),
               {WriteAnswer::State::Rejected, "The value is not JSON", "BAD_JSON"});
        return;
    }
    // A JSON null means removal, so Set(path, "null") is recorded just as Remove(path) is.
    bool remove = parsed.is_null();
    Record(*uid, DbPath::Normal(path), remove, remove ? std::string() : jsonText, std::move(done));
}

void CloudDatabase::Remove(const std::string& path, WriteCallback done) {
    auto uid = _identity->CurrentUid();
    if (!uid) {
        engine::Log::Error("[CloudDB] A removal of " + path + " was dropped: nobody is signed in");
        Answer(std::move(done), {WriteAnswer::State::Rejected, "Nobody is signed in", {}});
        return;
    }
    Record(*uid, DbPath::Normal(path), true, {}, std::move(done));
}

void CloudDatabase::Record(const std::string& uid, const std::string& path, bool remove,
                           const std::string& jsonText, WriteCallback done) {
    if (IsDeleted(uid)) {
        Answer(std::move(done), {WriteAnswer::State::Rejected, "The account has been deleted", {}});
        return;
    }
    if (auto refusal = CheckWrite(uid, path, remove, jsonText)) {
        if (!done) {
            engine::Log::Error("[CloudDB] The write to " + path +
                               " was refused: " + refusal->message);
        }
        Answer(std::move(done),
               {WriteAnswer::State::Rejected, std::move(refusal->message), refusal->code});
        return;
    }
    // From here on the write is on record; 0 instead of a sequence number means that this failed.
    std::int64_t seq = _journal->Append(uid, path, remove, jsonText);
    if (seq == 0) {
        // The journal has logged why.
        Answer(std::move(done),
               {WriteAnswer::State::Rejected, "The write could not be recorded", {}});
        return;
    }
    // Entered before the operation is queued, because HandleWrite erases the entry when it
    // answers; the other way round it could be left behind.
    if (done) {
        std::lock_guard lock(_answersMutex);
        _awaited.insert(seq);
    }
    Enqueue(Operation{Operation::Kind::Write, uid, path, seq, {}, std::move(done)});
}

void CloudDatabase::Run() {
    auto nextCheck = Clock::now() + kIdleCheck;
    for (;;) {
        // Wakes for an operation, at the end of a pause or, without a pause, at the next regular
        // check.
        auto operation = _queue.PopUntil(_pauseUntil ? *_pauseUntil : nextCheck);
        // A timeout also brings no operation, so only a closed queue ends the loop.
        if (!operation && _queue.Closed()) {
            return;
        }
        if (operation) {
            if (operation->kind == Operation::Kind::Read) {
                HandleRead(*operation);
            } else {
                HandleWrite(*operation);
            }
        }
        // Pending writes are retried when a pause ends and looked at now and then otherwise (they
        // may belong to an account that has just signed in), however busy the queue is.
        auto now = Clock::now();
        bool due = _pauseUntil ? now >= *_pauseUntil : now >= nextCheck;
        // Once the queue is closed no new delivery starts, which would hold up the join in the
        // destructor.
        if (due && !_queue.Closed()) {
            nextCheck = now + kIdleCheck;
            if (auto uid = _identity->CurrentUid(); uid && _journal->Count(*uid) > 0) {
                Flush(*uid);
            } else {
                // With nobody signed in or nothing pending there is nothing to retry. The pause is
                // cleared because an expired deadline left in place would keep ending the wait in
                // PopUntil at once.
                NoteReachable();
            }
        }
    }
}

// A failure to get the identity is returned like a failure of the call itself, so Flush sorts both
// by KindOf. The call may run twice, and the second outcome stands even if it is Unauthorized
// again.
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
    // Each pass must take the write out of the journal or leave the loop, or Oldest would return
    // the same write again.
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
            // Refused for a reason the client could not know: only this write is lost.
            bool awaited = false;
            {
                std::lock_guard lock(_answersMutex);
                awaited = _awaited.contains(write->seq);
                if (awaited) {
                    // Kept for HandleWrite, which hands the reason to the waiting caller; for
                    // other writes the log is the only trace.
                    _refused[write->seq] = outcome.Error().message;
                }
            }
            if (!awaited) {
                engine::Log::Error("[CloudDB] The database refused a write to " + write->path +
                                   ": " + outcome.Error().message);
            }
            _journal->Refused(write->seq);
            continue;
        }
        // Any other failure, a lasting Unauthorized included, stops here with the write still in
        // the journal. Going on to the next one would break the order of the writes.
        NoteUnreachable();
        return false;
    }
    NoteReachable();
    return true;
}

void CloudDatabase::NoteUnreachable() {
    // Successive failures wait 250, 500, 1000, 2000, 4000 and then 8000 ms each time.
    _pause = _pause.count() == 0 ? kFirstPause : std::min(_pause * 2, kLongestPause);
    _pauseUntil = Clock::now() + _pause;
}

void CloudDatabase::NoteReachable() {
    // Back to zero, so that the next failure starts again at the shortest pause.
    _pause = std::chrono::milliseconds(0);
    _pauseUntil.reset();
}

void CloudDatabase::HandleWrite(Operation& operation) {
    // During a pause nothing is sent, and a write still in the journal is answered as Pending
    // straight away. The result of Flush is not used, since an earlier flush may already have
    // dealt with this write; the refusals and the journal tell its fate.
    if (!InPause()) {
        Flush(operation.uid);
    }
    std::optional<std::string> refused;
    {
        std::lock_guard lock(_answersMutex);
        // The caller gets its one answer now. If a write answered as Pending is refused later,
        // Flush no longer finds it here and logs the refusal.
        _awaited.erase(operation.seq);
        if (auto found = _refused.find(operation.seq); found != _refused.end()) {
            refused = std::move(found->second);
            _refused.erase(found);
        }
    }
    WriteAnswer answer;
    if (refused) {
        answer = {WriteAnswer::State::Rejected, *refused, {}};
    } else if (_journal->Contains(operation.seq)) {
        answer = {WriteAnswer::State::Pending,
                  "The database cannot be reached; the write will be retried",
                  {}};
    }
    Answer(std::move(operation.writeDone), std::move(answer));
}

void CloudDatabase::HandleRead(Operation& operation) {
    if (!InPause()) {
        Flush(operation.uid);
    }
    ReadAnswer answer;
    // Goes out even during a pause, so a read also tests whether the backend is back.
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
                // Run finds the deadline reached right after this operation and flushes. The
                // length in _pause is kept, so if that delivery fails after a pause of 2000 ms,
                // the next one lasts 4000.
                _pauseUntil = Clock::now();  // reachable again: deliver what waits without delay
            }
            // Each write is laid over the result of the one before, so where two touch the same
            // place the later in this order wins.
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
