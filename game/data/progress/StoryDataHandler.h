#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/data/StoryProgress.h"
#include "game/data/progress/ProgressTexts.h"
#include "game/data/progress/StoryData.h"
#include "services/clouddb/RealtimeDatabase.h"

namespace engine {
class Engine;
class PreferenceStore;
}  // namespace engine
namespace engine::flow {
class SaveManager;
}

namespace talebound {

// The progress of one story: the current series and whether it has been opened, the save history
// of the series being played, the variables carried out of each series, the premium choices
// taken, the items unlocked per series and the items the heroine wears.
//
// Every value is mirrored to the account's tree in the cloud while signed in
// (users/{uid}/{storyID}/...) and to the preference store otherwise, the mode asked afresh on
// every read and write. Save histories are always kept locally by the save manager, under a key
// that differs between the two modes, and uploaded when a chapter is left.
//
// A cloud read that fails leaves its fallback in memory and counts as loaded, but the value stays
// unconfirmed: its saves are held back so nothing built on the fallback can overwrite the cloud
// copy, and the read is retried every RetryReadSeconds. When the real value arrives it is merged
// with what changed meanwhile (the furthest series, every unlocked item and paid choice kept, the
// heroine's latest outfit) and the merge is written.
class StoryDataHandler final : public StoryProgress {
public:
    // Finds the engine, its preference store and its save manager through Engine::Current().
    StoryDataHandler(std::string storyID, StoryDataAccess access);
    StoryDataHandler(std::string storyID, StoryDataAccess access, engine::Engine& engine,
                     engine::PreferenceStore& preferences, engine::flow::SaveManager& saveManager);
    ~StoryDataHandler() override;
    StoryDataHandler(const StoryDataHandler&) = delete;
    StoryDataHandler& operator=(const StoryDataHandler&) = delete;

    static constexpr double RetryReadSeconds = 5.0;
    // Reads of a series' carried variables are tried this many times before the chapter goes on
    // without them: the chapter is waiting.
    static constexpr int VariableReadAttempts = 3;
    static constexpr double VariableRetrySeconds = 1.0;
    // The pause before a reset reports that it is done.
    static constexpr double ResetCallbackDelaySeconds = 1.0;

    const std::string& StoryID() const { return _storyID; }

    // The current series, counted across all seasons from 0. Setting another number forgets the
    // save history in memory, saves the number and raises OnChangeSeries, which reloads the save
    // history and premium choices of the new series.
    int Series() const { return _series; }
    void SetSeries(int series);
    // Whether the current series has been opened; a change is saved.
    bool SeriesUnlocked() const { return _seriesUnlocked; }
    void SetSeriesUnlocked(bool unlocked);

    // The save history text of the current series as last loaded.
    const std::string& CurrentSaveHistory() const { return _currentSaveHistory; }
    // Identifiers of what the heroine wears, in order.
    const std::vector<std::string>& SelectedItemsID() const { return _selectedItemsID; }
    // The premium choices taken in the current series. Append, then call SaveSelectedMenus.
    std::vector<std::string>& SelectedMenus() { return _selectedMenus; }
    const std::vector<std::string>& SelectedMenus() const { return _selectedMenus; }
    const AwailableItemsMap& AwailableStoryItemsID() const { return _awailableStoryItemsID; }

    bool IsLoadedSeriesNum() const { return _isLoadedSeriesNum; }
    bool IsLoadedSeriesUnlocked() const { return _isLoadedSeriesUnlocked; }
    bool IsLoadedSeriesData() const { return _isLoadedSeriesData; }
    bool IsLoadedSeriesSelectedMenus() const { return _isLoadedSeriesSelectedMenus; }
    bool IsLoadedSelectedItems() const { return _isLoadedSelectedItems; }
    bool IsLoadedSeriesAwailableItems() const { return _isLoadedSeriesAwailableItems; }
    // All six loaded flags.
    bool IsLoaded() const override;
    // The current series has no save history: it has not been started.
    bool FirstLoad() const { return _currentSaveHistory.empty(); }
    // True while some value rests on a failed cloud read and waits for its retry.
    bool HasUnconfirmedValues() const { return !_unconfirmed.empty(); }

    // "{storyID}_{series}".
    std::string GetSeriesSaveKey(int series) const;
    // "rem" (signed in now) or "loc", then the series key: rems1_3, locs1_3.
    std::string GetSaveHistoryKey(int series) const;
    std::string SaveHistoryKey() const { return GetSaveHistoryKey(_series); }

    // Identifiers unlocked in every series up to the current one, duplicates kept.
    std::vector<std::string> GetCurrentAwailableItems() const;
    // Stores what the heroine wears (unless it is the same set in another order) and counts it
    // as unlocked.
    void SetSelectedItems(const std::vector<std::string>& ids);
    // Unlocks, in the current series, the identifiers no series has yet.
    void SetAwailableItems(const std::vector<std::string>& ids);

    engine::Event<int> OnChangeSeries;

    // Loads everything of the story; without an account it completes inside the call.
    void LoadAll() override;
    // Reloads the save history and the premium choices of the current series.
    void ReloadStoryData(int series);
    void SaveSeriesNum();
    void SaveSeriesUnlocked();
    void LoadSeriesUnlocked();
    void LoadSeriesData();
    // Uploads the current series' local save history when signed in and it is not empty.
    void SaveSeriesDataToServer();
    // The variables carried out of the current series.
    void SaveSeriesVariables(const std::vector<StoryData>& vars);
    void LoadSeriesVariables(int series, std::function<void(std::vector<StoryData>)> callback);
    void SaveAwailableItems();
    void LoadAwailableItems();
    void SaveSelectedItems();
    void LoadSelectedItems();
    // Writes nothing when no choice has been taken.
    void SaveSelectedMenus();
    void LoadSelectedMenus();
    // The items worn at the end of the current series.
    void SaveSeriesSelectedItems(const std::vector<std::string>& ids);

    // Restarts the current series: clears its history, variables and end-of-series items, puts
    // back the items worn at the end of the series before, and calls back a second after the
    // clearing is done. Premium choices are kept. Signed in, the clearing counts as done once the
    // cloud has removed the series, or has taken the removal into its durable outbox when the
    // server cannot be reached.
    void ResetSeriesData(std::function<void()> callback);
    // Restarts every series from `startSeasonNum` up to the current one and makes
    // `startSeasonNum` current; calls back a second after the outfit to go back to is known.
    void ResetSeasonData(int startSeasonNum, std::function<void()> callback);

private:
    // What a cloud read brought.
    struct CloudRead {
        enum class State {
            Found,
            Absent,
            Failed,
            // The player signed out or into another account before the answer came.
            OtherAccount,
        };
        State state = State::Absent;
        services::DataSnapshot snapshot;
        bool Found() const { return state == State::Found; }
    };
    using CloudReadDone = std::function<void(const CloudRead&)>;

    bool IsLoggin() const;
    services::DatabaseReference StoryReference() const;
    services::DatabaseReference SeriesReference(int series) const;
    // The name an error line gives a value: its preference key, or its cloud path when signed in.
    std::string KeyName(const std::string& preferenceKey, const std::string& cloudPath) const;
    const std::string& ModeTag() const;
    void Log(const std::string& message, std::optional<engine::Color> color = std::nullopt) const;

    // The storage steps, one per value, each for the mode of the moment.
    void SaveSeriesNum(const std::string& storyID, int series);
    void LoadSeriesNum(const std::string& storyID, std::function<void(int)> callback);
    void SaveSeriesUnlocked(const std::string& storyID, bool unlocked);
    void LoadSeriesUnlocked(const std::string& storyID, std::function<void(bool)> callback);
    void SaveAwailableItems(const std::string& storyID, const std::string& text);
    void LoadAwailableItems(const std::string& storyID,
                            std::function<void(const std::string&)> callback);
    void SaveSelectedItems(const std::string& storyID, const std::string& text);
    void LoadSelectedItems(const std::string& storyID,
                           std::function<void(const std::string&)> callback);
    void SaveSeriesSelectedMenu(const std::string& storyID, int series, const std::string& text);
    void LoadSeriesSelectedMenu(const std::string& storyID, int series,
                                std::function<void(const std::string&)> callback);
    void SaveSeriesSelectedItems(const std::string& storyID, int series, const std::string& text);
    // Calls back with none when the cloud could not be read.
    void LoadSeriesSelectedItems(const std::string& storyID, int series,
                                 std::function<void(std::optional<std::string>)> callback);
    void SaveStoryVariable(const std::string& storyID, int series,
                           const std::vector<StoryData>& vars);
    void LoadStoryVariable(const std::string& storyID, int series,
                           std::function<void(std::vector<StoryData>)> callback,
                           int attemptsLeft = VariableReadAttempts);
    void SaveStoryDataToServer(const std::string& storyID, int series, const std::string& text);
    void LoadStoryData(const std::string& storyID, int series,
                       std::function<void(const std::string&, bool isLocal)> callback);
    void ClearStoriesData(const std::string& storyID, int series, std::function<void()> callback);

    void SeriesNumLoaded(int series);
    void SeriesUnlockedLoaded(bool unlocked);
    void SeriesDataLoaded(int series, const std::string& text, bool isLocal);
    void AwailableItemsLoaded(const std::string& text);
    void SelectedItemsLoaded(const std::string& text);
    void SelectedMenusLoaded(int series, const std::string& text);
    // Puts on the outfit stored as `wornText` unless it is what the heroine wears already.
    void RestoreOutfit(const std::string& wornText);

    // Reads one cloud value. A failed read logs `errorText` followed by the failure and, when
    // `path` is given, marks that value unconfirmed.
    void ReadCloud(const services::DatabaseReference& reference, const std::string& path,
                   const std::string& errorText, CloudReadDone done);
    // Writes a cloud value unless it is unconfirmed; then the text is held for the merge.
    // False when held.
    bool WriteOrHold(const std::string& path, const std::string& heldText);
    bool Unconfirmed(const std::string& path) const { return _unconfirmed.count(path) > 0; }
    // Unconfirmed values and their held texts are also kept in the preference store, per account
    // ("unconfirmed/users/{uid}/{storyID}/{path}": "?" or "=" + held text), so that a fallback
    // played on is not taken for the real value after a restart or a change of account either.
    std::string UnconfirmedKey(const std::string& path) const;
    void MarkUnconfirmed(const std::string& path);
    // Takes up what an earlier run or session kept for the value.
    void RestoreUnconfirmed(const std::string& path);
    // The value is settled: forgets it and hands back its held text, if any.
    std::optional<std::string> Confirm(const std::string& path);
    void ScheduleRetry();
    void RetryUnconfirmedReads();
    // The value read from the story's data node, logging one that is not of its type.
    std::optional<int> CloudSeries(const services::DataSnapshot& data) const;
    bool CloudFlag(const services::DataSnapshot& data) const;
    // Each merges what the cloud holds for an unconfirmed value with what was held for it,
    // writes the merge when the cloud's copy must change, confirms the value and returns what the
    // store keeps.
    void MergeStoryData(const services::DataSnapshot& data);
    int MergeSeriesNum(std::optional<int> cloudSeries);
    bool MergeSeriesUnlocked(int cloudSeries, bool cloudFlag);
    std::string MergeAwailableItems(const std::string& cloudText);
    std::string MergeSelectedItems(const std::string& cloudText);
    std::string MergeSelectedMenus(int series, const std::string& cloudText);
    // Also stores the history kept locally when it is the cloud's.
    std::string MergeSeriesData(int series, const std::string& cloudText);
    void DelayCall(double seconds, std::function<void()> callback);

    std::string _storyID;
    StoryDataAccess _access;
    engine::Engine* _engine;
    std::weak_ptr<const void> _engineAlive;
    engine::PreferenceStore* _preferences;
    engine::flow::SaveManager* _saveManager;
    // Hosts the delayed calls; they die with the store.
    std::unique_ptr<engine::Object> _host;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);

    std::string _remoteTag;
    std::string _localTag;
    std::string _saveTag;
    std::string _loadTag;

    int _series = 0;
    bool _seriesUnlocked = false;
    std::string _currentSaveHistory;
    std::vector<std::string> _selectedItemsID;
    std::vector<std::string> _selectedMenus;
    AwailableItemsMap _awailableStoryItemsID;

    bool _isLoadedSeriesNum = false;
    bool _isLoadedSeriesUnlocked = false;
    bool _isLoadedSeriesData = false;
    bool _isLoadedSeriesSelectedMenus = false;
    bool _isLoadedSelectedItems = false;
    bool _isLoadedSeriesAwailableItems = false;

    // Cloud paths below the story ("data/last_series_num", "s3/data/json_data") whose last read
    // failed, and the texts that saves wanted to write to them since.
    std::set<std::string> _unconfirmed;
    std::map<std::string, std::string> _held;
    // Failures of reads started before the last LoadAll mark nothing.
    unsigned _loadGeneration = 0;
    // The series the player had reached when the series number was merged; -1 when unknown.
    int _playerSeriesAtMerge = -1;

    engine::Subscription _reloadSubscription;
};

}  // namespace talebound
