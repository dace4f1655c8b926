/*
 * Loads and saves a handful of named player values, choosing the cloud or the local preferences
 * anew at each call from the sign-in state. A settled login starts LoadRoutine, which asks the
 * handlers to load; they come back through the closures given to them into LoadInt or LoadString,
 * and the answer returns through a callback. Cloud answers arrive later, so they are checked
 * against the controller's lifetime, the account they were asked for and, for retries, the reload
 * generation. Values whose read failed stay placeholders, and a timed retry reads just those again
 * until none is left or the player signs out.
 */
#include "game/data/DBController.h"

#include <fmt/format.h>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "engine/core/Log.h"

namespace talebound {

namespace {

// Limits to the int range instead of letting the cast wrap: 5000000000 becomes 2147483647.
int ClampedToInt(long long value) {
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

// A whole decimal number written as text, with spaces around it and an optional sign.
std::optional<int> IntegerOfText(std::string_view text) {
    // Trimmed by hand because from_chars does not skip leading whitespace and would stop at a
    // trailing space, which the check for leftover characters would then refuse.
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && space(text.back())) {
        text.remove_suffix(1);
    }
    // from_chars accepts a minus but no plus, so the plus is taken off first. "+7" gives 7, while
    // "+-7" is refused here, since the remaining "-7" would otherwise parse as a valid number.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    if (text.empty()) {
        return std::nullopt;
    }
    long long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Tested before the range error, because from_chars moves past all the digits even when they
    // overflow. "99999999999999999999" therefore goes on to be clamped, while "12abc" and "12.0"
    // leave characters over and are refused.
    if (end != text.data() + text.size()) {
        return std::nullopt;
    }
    // On overflow from_chars leaves `value` at 0, so the sign in the text decides which limit is
    // returned.
    if (error == std::errc::result_out_of_range) {
        return text.front() == '-' ? std::numeric_limits<int>::min()
                                   : std::numeric_limits<int>::max();
    }
    if (error != std::errc()) {
        return std::nullopt;
    }
    return ClampedToInt(value);
}

// A stored integer: a JSON number that is whole, or a text that is a whole decimal number.
// Values beyond the 32-bit range are clamped; anything else is not an integer.
std::optional<int> IntegerOf(const services::DataSnapshot& snapshot) {
    const auto& json = snapshot.Json();
    // Must come before the is_number_integer test, which is true for unsigned numbers as well.
    // Reading a huge unsigned value as long long could turn it negative and clamp it to the wrong
    // end; here 3000000000 gives 2147483647.
    if (json.is_number_unsigned()) {
        auto u = json.get<unsigned long long>();
        return u > static_cast<unsigned long long>(std::numeric_limits<int>::max())
                   ? std::numeric_limits<int>::max()
                   : static_cast<int>(u);
    }
    if (json.is_number_integer()) {
        return ClampedToInt(json.get<long long>());
    }
    if (json.is_number_float()) {
        double value = json.get<double>();
        // A whole number stored as a float still counts: 3.0 gives 3, 3.5 gives nothing. NaN and
        // the infinities are refused before the cast.
        if (!std::isfinite(value) || std::trunc(value) != value) {
            return std::nullopt;
        }
        // Clamped as a double first, since casting a double outside the int range is undefined
        // behaviour. Both int limits are exact as doubles.
        return static_cast<int>(std::clamp<double>(value, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
    }
    if (json.is_string()) {
        return IntegerOfText(json.get_ref<const std::string&>());
    }
    return std::nullopt;
}

}  // namespace

// Wires the account events to the reload and the deletion, then builds the handlers. `owner`,
// `auth` and `preferences` are kept as plain pointers, so they must outlive the controller.
DBController::DBController(engine::Component& owner, AuthController& auth,
                           std::shared_ptr<services::RealtimeDatabase> database,
                           engine::PreferenceStore& preferences)
    : _owner(&owner),
      _auth(&auth),
      _database(std::move(database)),
      _preferences(&preferences),
      _unmerged(preferences),
      _loadRoutine(owner, [this] { return LoadRoutine(); }) {
    _loginSubscription = _auth->OnCompleteLogin.Subscribe(
        [this](const AuthMessageData&, const std::optional<AuthUserData>&) { UpdateUserData(); });
    _deleteSubscription = _auth->OnDeleteAccount.Subscribe([this] { DeleteData(); });
    // Without a database `_db` is left as default constructed, which is why loading, saving and
    // deleting test `_database` before they build a path.
    if (_database) {
        _db = _database->RootReference();
    }
    // The names serve as keys both in the cloud and in the preferences, so changing one leaves the
    // values already stored under it unread. The second argument is what a player without a stored
    // value gets, such as 100 diamonds.
    _diamondHandler = CreateIntegerHandler("diamonds", 100);
    _cardHandler = CreateIntegerHandler("cards", 2);
    _lastBonusRewardHandler = CreateIntegerHandler("bonus_rew", 0);
    _lastBonusRewardTimeHandler = CreateStringHandler("bonus_rew_t", "");
    _lastRewardHandler = CreateIntegerHandler("rew", 0);
    _lastRewardTimeHandler = CreateStringHandler("rew_t", "");
}

// The pending retry holds a bare `this` and has to be cancelled. Cloud reads still under way need
// no cancelling: they hold a weak pointer to `_alive` and return once it has expired.
DBController::~DBController() {
    _owner->CancelInvoke("RetryFailedReads");
}

// The handler is given two functions rather than a store, so each save or load goes through the
// controller and picks its place at that moment. The functions capture `this`, which holds because
// the controller owns the handler.
std::unique_ptr<IntegerHandler> DBController::CreateIntegerHandler(const std::string& name,
                                                                   int defaultValue) {
    return std::make_unique<IntegerHandler>(
        name, defaultValue,
        [this](const std::string& key, int value) { SaveIntResource(key, value); },
        [this](const std::string& key, std::function<void(LoadedValue<int>)> done, int fallback) {
            LoadInt(key, std::move(done), fallback);
        },
        &_unmerged);
}

std::unique_ptr<StringHandler> DBController::CreateStringHandler(const std::string& name,
                                                                 const std::string& defaultValue) {
    return std::make_unique<StringHandler>(
        name, defaultValue,
        [this](const std::string& key, const std::string& value) {
            SaveStringResource(key, value);
        },
        [this](const std::string& key, std::function<void(LoadedValue<std::string>)> done,
               const std::string& fallback) { LoadString(key, std::move(done), fallback); },
        &_unmerged);
}

// Hands out functions instead of ready references, so that a story store asking again after a
// change of account gets a path under the new user.
StoryDataAccess DBController::StoryAccess() {
    return StoryDataAccess{
        [this] { return IsLogginMode(); },
        [this](const std::string& storyID) { return GetStoryDataReference(storyID); },
        [this](const std::string& storyID, int series) {
            return GetSeriesDataReference(storyID, series);
        },
    };
}

bool DBController::IsLogginMode() const {
    return _auth->IsLoggin();
}

std::string DBController::UserId() const {
    // The service's signed-in user, which is AuthUserData.ID once its data has arrived and is
    // still right when that data could not be fetched.
    std::string uid = _auth->CurrentUserId();
    // "none" is what sign-out and deletion leave in the ID; without this test it would be taken
    // for a user and produce paths under users/none.
    if (uid.empty() && !_auth->AuthUserData.ID.empty() && _auth->AuthUserData.ID != "none") {
        uid = _auth->AuthUserData.ID;
    }
    return uid;
}

// Needs a database and a signed-in user, since an empty UserId would not name an account. The path
// is built afresh on each call and so follows the current account.
services::DatabaseReference DBController::UserRoot() const {
    return _db.Child("users").Child(UserId());
}

services::DatabaseReference DBController::GetUserDataReference() const {
    return UserRoot().Child("data");
}

// Stories sit beside the "data" node, not inside it, directly under the user's root.
services::DatabaseReference DBController::GetStoryDataReference(const std::string& storyID) const {
    return UserRoot().Child(storyID);
}

// Series 2 of a story is found at users/{uid}/{storyID}/s2.
services::DatabaseReference DBController::GetSeriesDataReference(const std::string& storyID,
                                                                 int series) const {
    return GetStoryDataReference(storyID).Child(fmt::format("s{0}", series));
}

// Static, with the path captured by value, so the callback touches nothing of the controller and
// may be answered after it is gone.
services::WriteCallback DBController::LogRefusal(std::string path) {
    // A write waiting for the cloud is kept and retried by the database; one it refused is lost,
    // and says so once.
    return [path = std::move(path)](const services::WriteAnswer& answer) {
        if (answer.state == services::WriteAnswer::State::Rejected) {
            engine::Log::Error("[DB] The cloud refused the write of " + path + ": " + answer.Error);
        }
    };
}

void DBController::SaveIntResource(const std::string& name, int value) {
    // Decided once, so that the log line below names the same place the value was written to.
    const bool remote = IsLogginMode() && _database;
    if (remote) {
        auto reference = GetUserDataReference().Child(name);
        reference.SetValueAsync(value, LogRefusal(reference.Path()));
    } else {
        (void)_preferences->SetInt(name, value);  // a failure is logged by the store
    }
    // Written once the write has returned (durable on this device), so that a log read after a
    // crash tells which resource changes were kept.
    engine::Log::Info(fmt::format("[DB] Save {} {} {}", remote ? "remote" : "local", name, value));
}

void DBController::SaveStringResource(const std::string& name, const std::string& value) {
    if (IsLogginMode() && _database) {
        auto reference = GetUserDataReference().Child(name);
        reference.SetValueAsync(value, LogRefusal(reference.Path()));
    } else {
        (void)_preferences->SetString(name, value);  // a failure is logged by the store
    }
}

// Passes on the bare value and drops the success flag and the account. A failed cloud read
// therefore reaches the callback as 0, not as `defaultValue`.
void DBController::LoadIntResource(const std::string& name, std::function<void(int)> callback,
                                   int defaultValue) {
    LoadInt(
        name,
        [callback = std::move(callback)](const LoadedValue<int>& loaded) {
            callback(loaded.value);
        },
        defaultValue);
}

// Like LoadIntResource, hands over just the value; a failed cloud read arrives as an empty string.
void DBController::LoadStringResource(const std::string& name,
                                      std::function<void(const std::string&)> callback,
                                      const std::string& defaultValue) {
    LoadString(
        name,
        [callback = std::move(callback)](const LoadedValue<std::string>& loaded) {
            callback(loaded.value);
        },
        defaultValue);
}

// Reads one integer and reports it through `done` with a success flag and the account it came
// from, empty for the preferences. The local branch calls `done` before returning and the cloud
// branch when the answer comes, so callers must be ready for both.
void DBController::LoadInt(const std::string& name, std::function<void(LoadedValue<int>)> done,
                           int defaultValue) {
    if (!IsLogginMode() || !_database) {
        const int value = _preferences->GetInt(name, defaultValue);
        engine::Log::Info(fmt::format("[DB] Load local {} {}", name, value));
        done(LoadedValue<int>{value, true, {}});
        return;
    }
    // Remembered at the time of the request, so that the answer can be matched with whoever is
    // signed in when it arrives.
    std::string uid = UserId();
    std::weak_ptr<int> alive = _alive;
    GetUserDataReference().Child(name).GetValueAsync(
        [this, alive, uid, name, defaultValue,
         done = std::move(done)](const services::ReadAnswer& answer) {
            // Has to stay the first check: the lines after it use members through `this`, which is
            // gone once `_alive` has expired.
            if (alive.expired()) {
                return;
            }
            if (!IsLogginMode() || UserId() != uid) {
                // The account changed meanwhile (or the service ended the session): the answer
                // belongs to a store no longer selected, so the value is read again from the one
                // selected now, and the load still finishes.
                engine::Log::Warning("[DB] " + name + " is read again: the account changed");
                // Starts over with the same `done`, which has not been called yet. The new request
                // records the account of that moment, so a further change is caught the same way.
                LoadInt(name, done, defaultValue);
                return;
            }
            // A failure is reported with the flag false and nothing is saved, so the value in the
            // cloud is not replaced by a default merely because it could not be read.
            if (answer.IsFaulted) {
                LogFailedRead(name, answer.Error);
                done(LoadedValue<int>{0, false, uid});
                return;
            }
            // A successful read rearms the log, so a later failure of the same value is reported
            // again.
            _failedReadsLogged.erase(name);
            int value = defaultValue;
            if (answer.Snapshot.Exists()) {
                if (auto parsed = IntegerOf(answer.Snapshot)) {
                    value = *parsed;
                } else {
                    // What the cloud holds stays as it is until the player changes the value: it
                    // may be worth more to whoever wrote it than the default is.
                    engine::Log::Error("[DB] " + name + " in the cloud is not a whole number (" +
                                       answer.Snapshot.GetRawJsonValue() +
                                       "); the default is used until it changes");
                }
            } else {
                // A missing value is created with the default: an account without "diamonds" gets
                // 100 written to the cloud, and the same 100 is passed to `done`.
                SaveIntResource(name, defaultValue);
            }
            engine::Log::Info(fmt::format("[DB] Load remote {} {}", name, value));
            done(LoadedValue<int>{value, true, uid});
        });
}

// Follows the same steps as LoadInt, including the synchronous local answer and the new read after
// a change of account.
void DBController::LoadString(const std::string& name,
                              std::function<void(LoadedValue<std::string>)> done,
                              const std::string& defaultValue) {
    if (!IsLogginMode() || !_database) {
        done(LoadedValue<std::string>{_preferences->GetString(name, defaultValue), true, {}});
        return;
    }
    std::string uid = UserId();
    std::weak_ptr<int> alive = _alive;
    GetUserDataReference().Child(name).GetValueAsync(
        [this, alive, uid, name, defaultValue,
         done = std::move(done)](const services::ReadAnswer& answer) {
            if (alive.expired()) {
                return;
            }
            if (!IsLogginMode() || UserId() != uid) {
                engine::Log::Warning("[DB] " + name + " is read again: the account changed");
                LoadString(name, done, defaultValue);
                return;
            }
            if (answer.IsFaulted) {
                LogFailedRead(name, answer.Error);
                done(LoadedValue<std::string>{std::string(), false, uid});
                return;
            }
            _failedReadsLogged.erase(name);
            if (auto text = answer.Snapshot.ValueText()) {
                done(LoadedValue<std::string>{*text, true, uid});
                return;
            }
            // With no text in the answer, the default is both stored and handed out.
            SaveStringResource(name, defaultValue);
            done(LoadedValue<std::string>{defaultValue, true, uid});
        });
}

void DBController::LogFailedRead(const std::string& name, const std::string& error) {
    // The retries of a failing read stay quiet: one line per value until it is read again.
    if (_failedReadsLogged.insert(name).second) {
        engine::Log::Error("Не получилось прочитать данные" + error);
    }
}

void DBController::UpdateUserData() {
    _loadRoutine.Start();
}

// Runs one full reload. State left by the previous load and its retries is reset before the first
// new read is started, because answers may come back at once.
engine::Routine DBController::LoadRoutine() {
    _isLoaded = false;
    // Raising the generation and zeroing the counter belong together. If two retries were under
    // way, their late answers would otherwise take the new counter from 0 to -2, and the test for
    // 0 that plans the next round would miss.
    ++_retryGeneration;
    _retriesInFlight = 0;
    _owner->CancelInvoke("RetryFailedReads");
    _failedReadsLogged.clear();
    // All loads are started before the first wait, so cloud reads overlap and the total time is
    // near that of the slowest one, whatever the order of the waits below.
    _diamondHandler->Load();
    _cardHandler->Load();
    _lastBonusRewardHandler->Load();
    _lastBonusRewardTimeHandler->Load();
    _lastRewardHandler->Load();
    _lastRewardTimeHandler->Load();
    for (auto& store : _storyDataHandlers) {
        store->LoadAll();
    }
    co_await engine::WaitUntil([this] { return _diamondHandler->IsLoaded(); });
    co_await engine::WaitUntil([this] { return _cardHandler->IsLoaded(); });
    co_await engine::WaitUntil([this] { return _lastBonusRewardHandler->IsLoaded(); });
    co_await engine::WaitUntil([this] { return _lastBonusRewardTimeHandler->IsLoaded(); });
    co_await engine::WaitUntil([this] { return _lastRewardHandler->IsLoaded(); });
    co_await engine::WaitUntil([this] { return _lastRewardTimeHandler->IsLoaded(); });
    // Goes by index because a story store may be added during a wait; the vector can then
    // reallocate, which would invalidate an iterator.
    for (size_t i = 0; i < _storyDataHandlers.size(); ++i) {
        co_await engine::WaitUntil([this, i] { return _storyDataHandlers[i]->IsLoaded(); });
    }
    // Means that the loads have ended, not that they all succeeded: values whose read failed are
    // still placeholders, and the next call plans their retry.
    _isLoaded = true;
    ScheduleRetry();
}

// Plans one retry if one of the six resources is still a placeholder. It can be called repeatedly,
// as the IsInvoking test keeps a second timer from being set. Story stores take no part in this.
void DBController::ScheduleRetry() {
    bool anyPlaceholder =
        _diamondHandler->IsPlaceholder() || _cardHandler->IsPlaceholder() ||
        _lastBonusRewardHandler->IsPlaceholder() || _lastBonusRewardTimeHandler->IsPlaceholder() ||
        _lastRewardHandler->IsPlaceholder() || _lastRewardTimeHandler->IsPlaceholder();
    // Only while signed in: signing out ends the retries (the reload that follows cancels any
    // pending one, and a retry that comes due after it finds nobody signed in).
    if (anyPlaceholder && IsLogginMode() && !_owner->IsInvoking("RetryFailedReads")) {
        _owner->Invoke("RetryFailedReads", RetryReadSeconds, [this] { RetryFailedReads(); });
    }
}

void DBController::RetryFailedReads() {
    // While answers of the last round are outstanding no new round starts, so a slow value is not
    // requested twice; the attempt is put off by another RetryReadSeconds. With nobody signed in,
    // ScheduleRetry sets no timer and the retries end.
    if (!IsLogginMode() || _retriesInFlight > 0) {
        ScheduleRetry();
        return;
    }
    auto retry = [this](auto& handler) {
        if (!handler.IsPlaceholder()) {
            return;
        }
        // Counted before the load, since LoadInt and LoadString may call `deliver` before they
        // return; counting afterwards would let the number drop below 0.
        ++_retriesInFlight;
        std::weak_ptr<int> alive = _alive;
        using Loaded = std::remove_cvref_t<decltype(handler.Value())>;
        // Keeps a reference to the handler, which stays valid as long as the controller does, and
        // a copy of the generation in which the retry was sent.
        auto deliver = [this, alive, &handler,
                        generation = _retryGeneration](const LoadedValue<Loaded>& loaded) {
            // Lifetime is tested first, because `_retryGeneration` is read through `this`. An
            // answer sent in generation 3 that arrives in generation 4 is dropped without touching
            // the counter, which the reload has already reset.
            if (alive.expired() || generation != _retryGeneration) {
                return;
            }
            --_retriesInFlight;
            handler.OnValueLoaded(loaded);
            // The last answer of a round decides about the next: with three reads under way the
            // count goes 3, 2, 1, 0, and only the third answer plans again. If answers come
            // synchronously, 0 is reached after each handler, and the IsInvoking test prevents
            // duplicate timers.
            if (_retriesInFlight == 0) {
                ScheduleRetry();
            }
        };
        // Chosen at compile time, because `deliver` accepts just one kind of LoadedValue and the
        // call in the other branch would not compile for it.
        if constexpr (std::is_same_v<Loaded, int>) {
            LoadInt(handler.Name(), deliver, handler.DefaultValue());
        } else {
            LoadString(handler.Name(), deliver, handler.DefaultValue());
        }
    };
    retry(*_diamondHandler);
    retry(*_cardHandler);
    retry(*_lastBonusRewardHandler);
    retry(*_lastBonusRewardTimeHandler);
    retry(*_lastRewardHandler);
    retry(*_lastRewardTimeHandler);
}

// Removes the user's whole root, so story progress goes along with the resources. The account must
// still count as signed in when OnDeleteAccount is raised; otherwise the local preferences are
// cleared instead. Values held in memory by the handlers are not changed here.
void DBController::DeleteData() {
    if (IsLogginMode() && _database) {
        auto root = UserRoot();
        root.RemoveValueAsync(LogRefusal(root.Path()));
    } else {
        (void)_preferences->DeleteAll();  // a failure is logged by the store
    }
}

}  // namespace talebound
