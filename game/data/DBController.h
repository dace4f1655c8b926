#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/core/CoroutineObject.h"
#include "game/data/AuthController.h"
#include "game/data/IntegerHandler.h"
#include "game/data/StoryProgress.h"
#include "game/data/StringHandler.h"
#include "game/data/UnmergedChanges.h"
#include "services/clouddb/RealtimeDatabase.h"

namespace talebound {

// The player's resources (diamonds, cards and four reward bookkeeping values) and the stories'
// progress stores. Every value lives in memory and is mirrored to one place, decided on every
// read and write: the account's tree in the cloud while signed in (users/{uid}/data/{name}),
// the preference store otherwise. Everything reloads whenever the account state settles.
class DBController {
public:
    // `database` may be empty when the cloud is off.
    DBController(engine::Component& owner, AuthController& auth,
                 std::shared_ptr<services::RealtimeDatabase> database,
                 engine::PreferenceStore& preferences);
    ~DBController();
    DBController(const DBController&) = delete;
    DBController& operator=(const DBController&) = delete;

    IntegerHandler& DiamondHandler() { return *_diamondHandler; }
    IntegerHandler& CardHandler() { return *_cardHandler; }
    IntegerHandler& LastBonusRewardHandler() { return *_lastBonusRewardHandler; }
    StringHandler& LastBonusRewardTimeHandler() { return *_lastBonusRewardTimeHandler; }
    IntegerHandler& LastRewardHandler() { return *_lastRewardHandler; }
    StringHandler& LastRewardTimeHandler() { return *_lastRewardTimeHandler; }

    // True when the last load of everything has finished.
    bool IsLoaded() const { return _isLoaded; }

    // Creates the progress store of one story; `Store` is built from (storyID, StoryDataAccess).
    template <typename Store>
    Store& AddStoryDataHandler(const std::string& storyID) {
        auto store = std::make_unique<Store>(storyID, StoryAccess());
        Store& added = *store;
        _storyDataHandlers.push_back(std::move(store));
        return added;
    }
    const std::vector<std::unique_ptr<StoryProgress>>& StoryDataHandlers() const {
        return _storyDataHandlers;
    }

    // Abandons a running load and starts loading everything again.
    void UpdateUserData();
    // Deletes the player's data: the cloud tree when signed in, the whole preference store
    // otherwise.
    void DeleteData();
    bool IsLogginMode() const;

    services::DatabaseReference GetUserDataReference() const;
    services::DatabaseReference GetStoryDataReference(const std::string& storyID) const;
    services::DatabaseReference GetSeriesDataReference(const std::string& storyID,
                                                       int series) const;

    void SaveIntResource(const std::string& name, int value);
    void LoadIntResource(const std::string& name, std::function<void(int)> callback,
                         int defaultValue);
    void SaveStringResource(const std::string& name, const std::string& value);
    void LoadStringResource(const std::string& name,
                            std::function<void(const std::string&)> callback,
                            const std::string& defaultValue);

    // Seconds between new reads of resources whose cloud read failed, while signed in. (Reads
    // are retried so that a placeholder does not stay for the whole run.)
    static constexpr double RetryReadSeconds = 5.0;

private:
    std::unique_ptr<IntegerHandler> CreateIntegerHandler(const std::string& name, int defaultValue);
    std::unique_ptr<StringHandler> CreateStringHandler(const std::string& name,
                                                       const std::string& defaultValue);
    void LoadInt(const std::string& name, std::function<void(LoadedValue<int>)> done,
                 int defaultValue);
    void LoadString(const std::string& name, std::function<void(LoadedValue<std::string>)> done,
                    const std::string& defaultValue);
    StoryDataAccess StoryAccess();
    // The signed-in account the cloud paths are built from, empty when there is none.
    std::string UserId() const;
    services::DatabaseReference UserRoot() const;
    engine::Routine LoadRoutine();
    void LogFailedRead(const std::string& name, const std::string& error);
    static services::WriteCallback LogRefusal(std::string path);
    void ScheduleRetry();
    void RetryFailedReads();

    engine::Component* _owner;
    AuthController* _auth;
    std::shared_ptr<services::RealtimeDatabase> _database;
    services::DatabaseReference _db;
    engine::PreferenceStore* _preferences;
    UnmergedChanges _unmerged;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);

    std::unique_ptr<IntegerHandler> _diamondHandler;
    std::unique_ptr<IntegerHandler> _cardHandler;
    std::unique_ptr<IntegerHandler> _lastBonusRewardHandler;
    std::unique_ptr<StringHandler> _lastBonusRewardTimeHandler;
    std::unique_ptr<IntegerHandler> _lastRewardHandler;
    std::unique_ptr<StringHandler> _lastRewardTimeHandler;

    std::vector<std::unique_ptr<StoryProgress>> _storyDataHandlers;
    bool _isLoaded = false;
    int _retriesInFlight = 0;
    std::set<std::string> _failedReadsLogged;  // values whose failing read has been logged
    unsigned _retryGeneration = 0;  // answers of retries from before the last reload are ignored
    engine::Subscription _loginSubscription;
    engine::Subscription _deleteSubscription;
    CoroutineObject<> _loadRoutine;
};

}  // namespace talebound
