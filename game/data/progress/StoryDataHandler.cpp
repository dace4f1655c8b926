/*
 * Keeps one story's progress in memory and moves it between the game, storage and the save
 * manager. Each value has a setter that saves on change, a Load method that lowers its loaded
 * flag, and a Loaded handler that fills the field and raises the flag again. The overloads taking
 * a story ID are the storage steps behind them. The series number drives the rest: changing it
 * raises OnChangeSeries, whose subscription here reloads the save history and premium choices.
 * Answers may arrive late, so per-series handlers compare the series they were asked for with the
 * current one.
 */
#include "game/data/progress/StoryDataHandler.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/flow/SaveManager.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/core/DebugX.h"

namespace talebound {

namespace {

constexpr engine::Color Cyan{0, 1, 1, 1};
constexpr engine::Color White{1, 1, 1, 1};

// For log messages; the stored form comes from progress_text::JoinIdentifiers.
std::string Joined(const std::vector<std::string>& ids, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i > 0) {
            out += separator;
        }
        out += ids[i];
    }
    return out;
}

bool Contains(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

engine::PreferenceStore& EnginePreferences(engine::Engine& engine) {
    return engine.Service<engine::PreferenceStore>();
}

}  // namespace

StoryDataHandler::StoryDataHandler(std::string storyID, StoryDataAccess access)
    : StoryDataHandler(std::move(storyID), std::move(access), engine::Engine::Current(),
                       EnginePreferences(engine::Engine::Current()),
                       engine::flow::SaveManager::For(engine::Engine::Current())) {}

StoryDataHandler::StoryDataHandler(std::string storyID, StoryDataAccess access,
                                   engine::Engine& engine, engine::PreferenceStore& preferences,
                                   engine::flow::SaveManager& saveManager)
    : _storyID(std::move(storyID)),
      _access(std::move(access)),
      _engine(&engine),
      _engineAlive(engine.Alive()),
      _preferences(&preferences),
      _saveManager(&saveManager),
      _host(std::make_unique<engine::Object>()),
      _remoteTag(DebugX::ColorPart("REMOTE", engine::Color{0, 1, 0, 1})),
      _localTag(DebugX::ColorPart("LOCAL", engine::Color{0.5f, 0.5f, 0.5f, 1})),
      _saveTag(DebugX::ColorPart("SAVE", engine::Color{1, 0.92156863f, 0.015686275f, 1})),
      _loadTag(DebugX::ColorPart("LOAD", engine::Color{1, 0.7f, 0, 1})) {
    // Both SetSeries and SeriesNumLoaded rely on this subscription to load the per-series values
    // after they raise the event.
    _reloadSubscription = OnChangeSeries.Subscribe([this](int series) { ReloadStoryData(series); });
}

StoryDataHandler::~StoryDataHandler() {
    // The delayed calls are hosted by _host and die with it; the engine may be gone already.
    if (!_engineAlive.expired()) {
        _engine->CancelInvoke(_host->Life().get(), "RetryUnconfirmedReads");
    }
}

// The flags are raised by separate handlers, in whatever order the answers come. A change of
// series lowers two of them again, so this can go back to false after having been true.
bool StoryDataHandler::IsLoaded() const {
    return _isLoadedSeriesNum && _isLoadedSeriesUnlocked && _isLoadedSeriesData &&
           _isLoadedSeriesSelectedMenus && _isLoadedSelectedItems && _isLoadedSeriesAwailableItems;
}

bool StoryDataHandler::IsLoggin() const {
    // Without an IsLogginMode function the story counts as signed out.
    return _access.IsLogginMode && _access.IsLogginMode();
}

const std::string& StoryDataHandler::ModeTag() const {
    return IsLoggin() ? _remoteTag : _localTag;
}

void StoryDataHandler::Log(const std::string& message, std::optional<engine::Color> color) const {
    engine::Log::Info(DebugX::ColorPart("[DataHandler]: ", Cyan) +
                      DebugX::ColorPart(message, color.value_or(White)));
}

std::string StoryDataHandler::GetSeriesSaveKey(int series) const {
    return fmt::format("{0}_{1}", _storyID, series);
}

std::string StoryDataHandler::GetSaveHistoryKey(int series) const {
    // The mode is asked at the moment of the call, so signing in or out changes the key of the
    // same series.
    return (IsLoggin() ? "rem" : "loc") + GetSeriesSaveKey(series);
}

void StoryDataHandler::SetSeries(int series) {
    // Setting the same number neither saves nor reloads anything.
    if (series == _series) {
        return;
    }
    // The number must be stored before the event is raised: the reload it triggers reads _series
    // and ignores the event's argument.
    _series = series;
    // Until the new history arrives, the old text must not pass for that of the new series.
    _currentSaveHistory.clear();
    SaveSeriesNum();
    OnChangeSeries.Raise(series);
}

void StoryDataHandler::SetSeriesUnlocked(bool unlocked) {
    if (unlocked == _seriesUnlocked) {
        return;
    }
    _seriesUnlocked = unlocked;
    SaveSeriesUnlocked();
}

std::vector<std::string> StoryDataHandler::GetCurrentAwailableItems() const {
    std::vector<std::string> ids;
    for (const auto& [series, list] : _awailableStoryItemsID) {
        // With series 0 holding a, series 2 holding b and series 1 current, this returns a alone.
        // The entry of series 2 stays stored and counts again once that series is reached.
        if (series <= _series) {
            ids.insert(ids.end(), list.begin(), list.end());
        }
    }
    return ids;
}

void StoryDataHandler::SetSelectedItems(const std::vector<std::string>& ids) {
    // What is worn is owned, and recorded as owned before it is worn: the two are separate
    // writes, and a game killed between them used to keep a selection whose items were never
    // recorded as bought, so every later purchase of them was charged and still not recorded.
    // An unchanged selection records them too, which mends a store left that way.
    SetAwailableItems(ids);
    // The order does not matter here: b, a against a worn a, b is the same outfit, so the stored
    // order stays and nothing is written.
    bool same = ids.size() == _selectedItemsID.size() &&
                std::all_of(ids.begin(), ids.end(), [this](const std::string& id) {
                    return Contains(_selectedItemsID, id);
                });
    if (same) {
        DebugX::ColorMessage("Не вижу изменений во внешноти  [" + Joined(_selectedItemsID, " | ") +
                                 "]    (" + Joined(ids, " | ") + ")",
                             Cyan);
        return;
    }
    // The list of additions serves the message below; what gets stored is the full new list, so
    // items taken off disappear as well.
    std::vector<std::string> added;
    for (const auto& id : ids) {
        if (!Contains(_selectedItemsID, id)) {
            added.push_back(id);
        }
    }
    DebugX::ColorMessage("Изменены выбранные предметы - " + Joined(added, ", ") + " (" +
                             Joined(_selectedItemsID, ", ") + ")",
                         Cyan);
    _selectedItemsID = ids;
    SaveSelectedItems();
}

// An identifier unlocked in some series is not added again under another, and repeats within `ids`
// are dropped too. With "0:a" stored and series 2 current, a, b, b adds just b, giving "0:a", TAB,
// "2:b".
void StoryDataHandler::SetAwailableItems(const std::vector<std::string>& ids) {
    std::vector<std::string> fresh;
    for (const auto& id : ids) {
        if (!progress_text::ContainsAwailable(_awailableStoryItemsID, id) && !Contains(fresh, id)) {
            fresh.push_back(id);
        }
    }
    if (fresh.empty()) {
        DebugX::ColorMessage("Ничего нового не добавилось НА СЕРИЮ", Cyan);
        return;
    }
    DebugX::ColorMessage("Добавлены новые предметы НА СЕРИЮ - " + Joined(fresh, ", "), Cyan);
    progress_text::AppendAwailable(_awailableStoryItemsID, _series, fresh);
    SaveAwailableItems();
}

void StoryDataHandler::LoadAll() {
    // All flags go down before the first load starts, because without an account the loads
    // complete inside this call and raise them at once.
    _isLoadedSeriesNum = false;
    _isLoadedSeriesUnlocked = false;
    _isLoadedSeriesData = false;
    _isLoadedSeriesSelectedMenus = false;
    _isLoadedSelectedItems = false;
    _isLoadedSeriesAwailableItems = false;
    // Whatever waited for a retry belonged to the mode or account before this load.
    ++_loadGeneration;
    _unconfirmed.clear();
    _held.clear();
    _playerSeriesAtMerge = -1;
    _engine->CancelInvoke(_host->Life().get(), "RetryUnconfirmedReads");
    // These four paths do not depend on the series number, so they can be restored before that
    // number is known. This has to follow the clearing above, which would otherwise wipe what was
    // restored.
    if (IsLoggin()) {
        for (const char* path : {"data/last_series_num", "data/is_unlocked", "data/awailable_items",
                                 "data/selected_items"}) {
            RestoreUnconfirmed(path);
        }
    }

    LoadSeriesNum(_storyID, [this](int series) { SeriesNumLoaded(series); });
    LoadSeriesUnlocked();
    LoadAwailableItems();
    LoadSelectedItems();
}

// Does not go through SetSeries, which would write back the number just read. When the number is
// unchanged no event is raised, so the per-series values are loaded directly; otherwise the
// subscription to OnChangeSeries loads them.
void StoryDataHandler::SeriesNumLoaded(int series) {
    if (series == _series) {
        LoadSeriesData();
        LoadSelectedMenus();
    } else {
        _series = series;
        _currentSaveHistory.clear();
        OnChangeSeries.Raise(series);
    }
    // Raised last, so during LoadAll the listeners of OnChangeSeries still find IsLoaded() false.
    _isLoadedSeriesNum = true;
}

// The argument is ignored and the loads use _series, so a caller must set the current series
// first.
void StoryDataHandler::ReloadStoryData(int /*series*/) {
    LoadSeriesData();
    LoadSelectedMenus();
}

void StoryDataHandler::SaveSeriesNum() {
    SaveSeriesNum(_storyID, _series);
}

void StoryDataHandler::SaveSeriesUnlocked() {
    SaveSeriesUnlocked(_storyID, _seriesUnlocked);
}

void StoryDataHandler::LoadSeriesUnlocked() {
    _isLoadedSeriesUnlocked = false;
    LoadSeriesUnlocked(_storyID, [this](bool unlocked) { SeriesUnlockedLoaded(unlocked); });
}

void StoryDataHandler::SeriesUnlockedLoaded(bool unlocked) {
    _seriesUnlocked = unlocked;
    _isLoadedSeriesUnlocked = true;
}

void StoryDataHandler::LoadSeriesData() {
    _isLoadedSeriesData = false;
    // The number is captured so that the handler can tell an answer for a series that has since
    // been left.
    int series = _series;
    LoadStoryData(_storyID, series, [this, series](const std::string& text, bool isLocal) {
        SeriesDataLoaded(series, text, isLocal);
    });
}

void StoryDataHandler::SeriesDataLoaded(int series, const std::string& text, bool isLocal) {
    // The cloud's history is filed under the key of the series it was read for, which is right
    // even when the player has moved on, so this comes before the check below. An empty cloud text
    // leaves the local history alone.
    if (!isLocal && !text.empty()) {
        _saveManager->StoreSavedHistory(GetSaveHistoryKey(series), text);
    }
    // If series 3 answers when 4 is current, its text is filed but CurrentSaveHistory stays
    // untouched and the flag stays down until 4 answers.
    if (series != _series) {
        // The series moved on while the cloud answered; the load of the new one sets the flag.
        return;
    }
    _currentSaveHistory = text;
    _isLoadedSeriesData = true;
}

void StoryDataHandler::SaveSeriesDataToServer() {
    if (!IsLoggin()) {
        return;
    }
    // Taken from the save manager rather than _currentSaveHistory, which holds the text as last
    // loaded and not what was played since.
    std::string text = _saveManager->GetSavedHistory(SaveHistoryKey());
    if (text.empty()) {
        return;
    }
    SaveStoryDataToServer(_storyID, _series, text);
}

void StoryDataHandler::SaveSeriesVariables(const std::vector<StoryData>& vars) {
    SaveStoryVariable(_storyID, _series, vars);
}

void StoryDataHandler::LoadSeriesVariables(int series,
                                           std::function<void(std::vector<StoryData>)> callback) {
    LoadStoryVariable(_storyID, series, std::move(callback));
}

void StoryDataHandler::SaveAwailableItems() {
    SaveAwailableItems(_storyID, progress_text::FormatAwailableItems(_awailableStoryItemsID));
}

void StoryDataHandler::LoadAwailableItems() {
    _isLoadedSeriesAwailableItems = false;
    LoadAwailableItems(_storyID, [this](const std::string& text) { AwailableItemsLoaded(text); });
}

void StoryDataHandler::AwailableItemsLoaded(const std::string& text) {
    // Replaces the whole list in memory. The key passed along is there to name the value in the
    // error lines for skipped entries.
    _awailableStoryItemsID = progress_text::ParseAwailableItems(
        text, KeyName(_storyID + "_awailable_items", "data/awailable_items"));
    _isLoadedSeriesAwailableItems = true;
    DebugX::ColorMessage("awailable items - " + text, engine::Color{1, 0, 1, 1});
}

void StoryDataHandler::SaveSelectedItems() {
    SaveSelectedItems(_storyID, progress_text::JoinIdentifiers(_selectedItemsID));
}

void StoryDataHandler::LoadSelectedItems() {
    _isLoadedSelectedItems = false;
    LoadSelectedItems(_storyID, [this](const std::string& text) { SelectedItemsLoaded(text); });
}

void StoryDataHandler::SelectedItemsLoaded(const std::string& text) {
    _selectedItemsID = progress_text::SplitIdentifiers(text);
    _isLoadedSelectedItems = true;
    DebugX::ColorMessage("selected items - " + text, engine::Color{1, 0, 1, 1});
}

void StoryDataHandler::SaveSelectedMenus() {
    SaveSeriesSelectedMenu(_storyID, _series, progress_text::JoinIdentifiers(_selectedMenus));
}

void StoryDataHandler::LoadSelectedMenus() {
    _isLoadedSeriesSelectedMenus = false;
    int series = _series;
    LoadSeriesSelectedMenu(_storyID, series, [this, series](const std::string& text) {
        SelectedMenusLoaded(series, text);
    });
}

void StoryDataHandler::SelectedMenusLoaded(int series, const std::string& text) {
    if (series != _series) {
        return;  // as for the save history: the load of the new series sets the flag
    }
    _selectedMenus = progress_text::SplitIdentifiers(text);
    _isLoadedSeriesSelectedMenus = true;
}

// Stored under the current series. Restarting the following series reads this list back as the
// outfit to return to.
void StoryDataHandler::SaveSeriesSelectedItems(const std::vector<std::string>& ids) {
    SaveSeriesSelectedItems(_storyID, _series, progress_text::JoinIdentifiers(ids));
}

void StoryDataHandler::RestoreOutfit(const std::string& wornText) {
    // Compares the stored texts, so unlike in SetSelectedItems a different order counts as a
    // change. Nothing is recorded as unlocked here, and an empty text takes everything off.
    if (wornText == progress_text::JoinIdentifiers(_selectedItemsID)) {
        return;
    }
    _selectedItemsID = progress_text::SplitIdentifiers(wornText);
    SaveSelectedItems();
}

void StoryDataHandler::ResetSeriesData(std::function<void()> callback) {
    // The number is fixed now, so the clearing and the outfit read below refer to the same series.
    const int series = _series;
    std::weak_ptr<int> alive = _alive;
    ClearStoriesData(_storyID, series, [this, alive, callback = std::move(callback)]() mutable {
        // The clearing may finish after this object is gone; the weak pointer is tested before any
        // member is touched.
        if (!alive.expired()) {
            DelayCall(ResetCallbackDelaySeconds, std::move(callback));
        }
    });
    _currentSaveHistory.clear();
    // Series 0 has no series before it, so the outfit becomes empty.
    if (series < 1) {
        _selectedItemsID.clear();
        SaveSelectedItems();
        return;
    }
    // The caller's callback waits for the clearing and not for this read. When the read fails,
    // `worn` is none and the present outfit stays on.
    LoadSeriesSelectedItems(_storyID, series - 1, [this](std::optional<std::string> worn) {
        if (worn) {
            RestoreOutfit(*worn);
        }
    });
}

void StoryDataHandler::ResetSeasonData(int startSeasonNum, std::function<void()> callback) {
    _currentSaveHistory.clear();
    // Counts down from the series current at the call: with 5 current and a start of 3 it clears
    // 5, 4 and 3, and the outfit then comes from series 2. These clearings get no callback, so the
    // caller is not told when they finish.
    for (int series = _series; series >= startSeasonNum; --series) {
        ClearStoriesData(_storyID, series, {});
    }
    if (startSeasonNum < 1) {
        _selectedItemsID.clear();
        SaveSelectedItems();
        DelayCall(ResetCallbackDelaySeconds, std::move(callback));
    } else {
        LoadSeriesSelectedItems(
            _storyID, startSeasonNum - 1,
            [this, callback = std::move(callback)](std::optional<std::string> worn) mutable {
                if (worn) {
                    RestoreOutfit(*worn);
                }
                // Reached whether or not the outfit could be read, so a failed read does not keep
                // the caller waiting.
                DelayCall(ResetCallbackDelaySeconds, std::move(callback));
            });
    }
    // Comes after the loop, which needs the old number, and after the clearings have been
    // requested, because the change sets off a reload. When the start is already the current
    // series this does nothing, which is why the history was emptied at the top.
    SetSeries(startSeasonNum);
}

void StoryDataHandler::DelayCall(double seconds, std::function<void()> callback) {
    // An empty callback is allowed and schedules nothing.
    if (!callback) {
        return;
    }
    _engine->AddInvoke(_host->Life(), "ResetCallback", engine::SecondsToMicros(seconds),
                       std::move(callback));
}

}  // namespace talebound
