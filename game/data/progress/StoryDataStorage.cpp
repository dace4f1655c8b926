// The storage steps of a story's progress: each value read from and written to the preference
// store or the account's cloud tree, the save histories between the save manager and the cloud,
// the clearing of a series, and the retry and merge of values whose cloud read failed.
#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/flow/SaveManager.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/core/DebugX.h"
#include "game/data/progress/StoryDataHandler.h"

namespace talebound {

namespace {

constexpr engine::Color Green{0, 1, 0, 1};
constexpr engine::Color Yellow{1, 0.92156863f, 0.015686275f, 1};
constexpr engine::Color Magenta{1, 0, 1, 1};
constexpr engine::Color Red{1, 0, 0, 1};

const std::string StoryReadError = "Не получилось прочитать данные истории";
const std::string ReadError = "Не получилось прочитать данные";

const std::string SeriesNumPath = "data/last_series_num";
const std::string UnlockedPath = "data/is_unlocked";
const std::string AwailablePath = "data/awailable_items";
const std::string SelectedPath = "data/selected_items";

std::string MenusPath(int series) {
    return fmt::format("s{0}/const/selected_menus", series);
}
std::string HistoryPath(int series) {
    return fmt::format("s{0}/data/json_data", series);
}

std::string Kb(const std::string& text) {
    return fmt::format("{:g}", static_cast<double>(text.size()) * 2.0 / 1024.0);
}

const char* BoolText(bool value) {
    return value ? "True" : "False";
}

// An integer stored in the cloud: a JSON integer in the 32-bit range, or its decimal text.
std::optional<int> CloudInteger(const services::DataSnapshot& snapshot) {
    const auto& json = snapshot.Json();
    if (json.is_number_integer()) {
        if (json.is_number_unsigned()) {
            auto value = json.get<unsigned long long>();
            return value <= static_cast<unsigned long long>(INT_MAX)
                       ? std::optional<int>(static_cast<int>(value))
                       : std::nullopt;
        }
        auto value = json.get<long long>();
        return value >= INT_MIN && value <= INT_MAX ? std::optional<int>(static_cast<int>(value))
                                                    : std::nullopt;
    }
    int value = 0;
    if (json.is_string() &&
        progress_text::ParseDecimal(json.get_ref<const std::string&>(), value)) {
        return value;
    }
    return std::nullopt;
}

// A flag stored in the cloud: a JSON boolean, or "True" / "False" in any letter case.
std::optional<bool> CloudBool(const services::DataSnapshot& snapshot) {
    const auto& json = snapshot.Json();
    if (json.is_boolean()) {
        return json.get<bool>();
    }
    bool value = false;
    if (json.is_string() && progress_text::ParseBool(json.get_ref<const std::string&>(), value)) {
        return value;
    }
    return std::nullopt;
}

// A text stored in the cloud; anything but a JSON string is not one of the store's texts.
std::optional<std::string> CloudText(const services::DataSnapshot& snapshot) {
    if (snapshot.IsString()) {
        return snapshot.Json().get<std::string>();
    }
    return std::nullopt;
}

// The number of save points in a save history text, -1 when it does not parse.
int SavePointCount(const std::string& text) {
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object() || !json.contains("savePoints") ||
        !json["savePoints"].is_array()) {
        return -1;
    }
    return static_cast<int>(json["savePoints"].size());
}

std::vector<std::string> Union(std::vector<std::string> first,
                               const std::vector<std::string>& second) {
    for (const auto& id : second) {
        if (std::find(first.begin(), first.end(), id) == first.end()) {
            first.push_back(id);
        }
    }
    return first;
}

}  // namespace

services::DatabaseReference StoryDataHandler::StoryReference() const {
    return _access.GetStoryDataReference(_storyID);
}

services::DatabaseReference StoryDataHandler::SeriesReference(int series) const {
    return _access.GetSeriesDataReference(_storyID, series);
}

std::string StoryDataHandler::KeyName(const std::string& preferenceKey,
                                      const std::string& cloudPath) const {
    return IsLoggin() ? StoryReference().Child(cloudPath).Path() : preferenceKey;
}

void StoryDataHandler::ReadCloud(const services::DatabaseReference& reference,
                                 const std::string& path, const std::string& errorText,
                                 CloudReadDone done) {
    std::weak_ptr<int> alive = _alive;
    const std::string account = StoryReference().Path();
    const unsigned generation = _loadGeneration;
    reference.GetValueAsync([this, alive, account, generation, path, errorText,
                             done = std::move(done)](const services::ReadAnswer& answer) {
        if (alive.expired()) {
            return;
        }
        CloudRead read;
        if (!IsLoggin() || StoryReference().Path() != account) {
            engine::Log::Warning("[DataHandler]: dropped a late answer for " + account +
                                 " after a change of account");
            read.state = CloudRead::State::OtherAccount;
        } else if (answer.IsFaulted) {
            engine::Log::Error(errorText + answer.Error);
            read.state = CloudRead::State::Failed;
            if (!path.empty() && generation == _loadGeneration) {
                MarkUnconfirmed(path);
            }
        } else if (answer.Snapshot.Exists()) {
            read.state = CloudRead::State::Found;
            read.snapshot = answer.Snapshot;
        }
        done(read);
    });
}

void StoryDataHandler::MarkUnconfirmed(const std::string& path) {
    _unconfirmed.insert(path);
    ScheduleRetry();
}

bool StoryDataHandler::WriteOrHold(const std::string& path, const std::string& heldText) {
    if (!Unconfirmed(path)) {
        return true;
    }
    _held[path] = heldText;
    engine::Log::Warning("[DataHandler]: " + _storyID + "/" + path +
                         " is held back until its cloud copy has been read");
    return false;
}

void StoryDataHandler::ScheduleRetry() {
    const auto* host = _host->Life().get();
    if (!_unconfirmed.empty() && !_engine->IsInvoking(host, "RetryUnconfirmedReads")) {
        _engine->AddInvoke(_host->Life(), "RetryUnconfirmedReads",
                           engine::SecondsToMicros(RetryReadSeconds),
                           [this] { RetryUnconfirmedReads(); });
    }
}

// ---- series number and opened flag (both read from the story's data node) ----

void StoryDataHandler::SaveSeriesNum(const std::string& storyID, int series) {
    if (!IsLoggin()) {
        (void)_preferences->SetInt(storyID + "_series",
                                   series);  // a failure is logged by the store
    } else if (WriteOrHold(SeriesNumPath, std::to_string(series))) {
        _access.GetStoryDataReference(storyID).Child(SeriesNumPath).SetValueAsync(series);
    }
    Log(fmt::format("{0} {1} SeriesNum {2}", _saveTag, ModeTag(), series));
}

namespace {

// An integer preference that holds an entry of another kind reads as both defaults.
bool HoldsOtherKind(engine::PreferenceStore& preferences, const std::string& key) {
    return preferences.HasKey(key) && preferences.GetInt(key, INT_MIN) == INT_MIN &&
           preferences.GetInt(key, INT_MAX) == INT_MAX;
}

}  // namespace

void StoryDataHandler::LoadSeriesNum(const std::string& storyID,
                                     std::function<void(int)> callback) {
    if (!IsLoggin()) {
        const std::string key = storyID + "_series";
        int series = 0;
        if (HoldsOtherKind(*_preferences, key)) {
            engine::Log::Error("[DataHandler]: " + key + " is not an integer; series 0 is used");
        } else {
            series = _preferences->GetInt(key, 0);
        }
        Log(fmt::format("{0} {1} SeriesNum {2}", _loadTag, _localTag, series));
        callback(series);
        return;
    }
    ReadCloud(_access.GetStoryDataReference(storyID).Child("data"), SeriesNumPath, StoryReadError,
              [this, callback = std::move(callback)](const CloudRead& read) {
                  if (read.state == CloudRead::State::OtherAccount) {
                      return;
                  }
                  int series = 0;
                  if (read.Found() && read.snapshot.HasChild("last_series_num")) {
                      auto child = read.snapshot.Child("last_series_num");
                      if (auto value = CloudInteger(child)) {
                          series = *value;
                      } else {
                          engine::Log::Error(
                              "[DataHandler]: " + StoryReference().Child(SeriesNumPath).Path() +
                              " is not an integer: " + child.GetRawJsonValue() +
                              "; series 0 is used");
                      }
                  }
                  Log(fmt::format("{0} {1} SeriesNum {2}", _loadTag, _remoteTag, series));
                  callback(series);
              });
}

void StoryDataHandler::SaveSeriesUnlocked(const std::string& storyID, bool unlocked) {
    if (!IsLoggin()) {
        (void)_preferences->SetInt(storyID + "_is_unlocked", unlocked ? 1 : 0);
    } else if (WriteOrHold(UnlockedPath, BoolText(unlocked))) {
        _access.GetStoryDataReference(storyID).Child(UnlockedPath).SetValueAsync(unlocked);
    }
    Log(fmt::format("{0} {1} awailable {2}", _saveTag, ModeTag(), BoolText(unlocked)), Green);
}

void StoryDataHandler::LoadSeriesUnlocked(const std::string& storyID,
                                          std::function<void(bool)> callback) {
    if (!IsLoggin()) {
        const std::string key = storyID + "_is_unlocked";
        if (HoldsOtherKind(*_preferences, key)) {
            engine::Log::Error("[DataHandler]: " + key +
                               " is not an integer; the series is locked");
        }
        bool unlocked = _preferences->GetInt(key, 0) == 1;
        Log(fmt::format("{0} {1} awailable {2}", _loadTag, _localTag, BoolText(unlocked)), Green);
        callback(unlocked);
        return;
    }
    ReadCloud(
        _access.GetStoryDataReference(storyID).Child("data"), UnlockedPath, StoryReadError,
        [this, callback = std::move(callback)](const CloudRead& read) {
            if (read.state == CloudRead::State::OtherAccount) {
                return;
            }
            bool unlocked = false;
            if (read.Found() && read.snapshot.HasChild("is_unlocked")) {
                auto child = read.snapshot.Child("is_unlocked");
                if (auto value = CloudBool(child)) {
                    unlocked = *value;
                } else {
                    engine::Log::Error(
                        "[DataHandler]: " + StoryReference().Child(UnlockedPath).Path() +
                        " is not True or False: " + child.GetRawJsonValue() +
                        "; the series is locked");
                }
            }
            Log(fmt::format("{0} {1} awailable {2}", _loadTag, _remoteTag, BoolText(unlocked)),
                Green);
            callback(unlocked);
        });
}

// ---- story-wide texts ----

namespace {

// Hands over the text of a cloud value, logging one that is not a text.
std::string TextOf(const services::DataSnapshot& snapshot, const std::string& name) {
    if (auto text = CloudText(snapshot)) {
        return *text;
    }
    engine::Log::Error("[DataHandler]: " + name + " is not a text: " + snapshot.GetRawJsonValue() +
                       "; it is read as empty");
    return {};
}

}  // namespace

void StoryDataHandler::SaveAwailableItems(const std::string& storyID, const std::string& text) {
    if (!IsLoggin()) {
        (void)_preferences->SetString(storyID + "_awailable_items", text);
    } else if (WriteOrHold(AwailablePath, text)) {
        _access.GetStoryDataReference(storyID).Child(AwailablePath).SetValueAsync(text);
    }
    Log(_saveTag + " " + ModeTag() + " AwailableItemsData " + text);
}

void StoryDataHandler::LoadAwailableItems(const std::string& storyID,
                                          std::function<void(const std::string&)> callback) {
    if (!IsLoggin()) {
        std::string text = _preferences->GetString(storyID + "_awailable_items");
        Log(_loadTag + " " + _localTag + " AwailableItemsData " + text);
        callback(text);
        return;
    }
    auto reference = _access.GetStoryDataReference(storyID).Child(AwailablePath);
    ReadCloud(
        reference, AwailablePath, StoryReadError,
        [this, name = reference.Path(), callback = std::move(callback)](const CloudRead& read) {
            if (read.state == CloudRead::State::OtherAccount) {
                return;
            }
            std::string text = read.Found() ? TextOf(read.snapshot, name) : std::string();
            Log(_loadTag + " " + _remoteTag + " AwailableItemsData " + text);
            callback(text);
        });
}

void StoryDataHandler::SaveSelectedItems(const std::string& storyID, const std::string& text) {
    if (!IsLoggin()) {
        (void)_preferences->SetString(storyID + "_selected_items", text);
    } else if (WriteOrHold(SelectedPath, text)) {
        _access.GetStoryDataReference(storyID).Child(SelectedPath).SetValueAsync(text);
    }
    Log(_saveTag + " " + ModeTag() + " SelectedItems " + text);
}

void StoryDataHandler::LoadSelectedItems(const std::string& storyID,
                                         std::function<void(const std::string&)> callback) {
    if (!IsLoggin()) {
        std::string text = _preferences->GetString(storyID + "_selected_items");
        Log(_loadTag + " " + _localTag + " SelectedItems " + text);
        callback(text);
        return;
    }
    auto reference = _access.GetStoryDataReference(storyID).Child(SelectedPath);
    ReadCloud(
        reference, SelectedPath, StoryReadError,
        [this, name = reference.Path(), callback = std::move(callback)](const CloudRead& read) {
            if (read.state == CloudRead::State::OtherAccount) {
                return;
            }
            std::string text = read.Found() ? TextOf(read.snapshot, name) : std::string();
            Log(_loadTag + " " + _remoteTag + " SelectedItems " + text);
            callback(text);
        });
}

// ---- per-series values ----

void StoryDataHandler::SaveSeriesSelectedMenu(const std::string& storyID, int series,
                                              const std::string& text) {
    if (text.empty()) {
        return;
    }
    if (!IsLoggin()) {
        (void)_preferences->SetString(fmt::format("{0}_{1}_selected_menus", storyID, series), text);
    } else if (WriteOrHold(MenusPath(series), text)) {
        _access.GetSeriesDataReference(storyID, series)
            .Child("const/selected_menus")
            .SetValueAsync(text);
    }
    Log(fmt::format("{0} {1} {2}/{3} SelectedMenu {4}", _saveTag, ModeTag(), storyID, series,
                    text));
}

void StoryDataHandler::LoadSeriesSelectedMenu(const std::string& storyID, int series,
                                              std::function<void(const std::string&)> callback) {
    if (!IsLoggin()) {
        std::string text =
            _preferences->GetString(fmt::format("{0}_{1}_selected_menus", storyID, series));
        Log(fmt::format("{0} {1} {2}/{3} SelectedMenu {4}", _loadTag, _localTag, storyID, series,
                        text));
        callback(text);
        return;
    }
    auto reference = _access.GetSeriesDataReference(storyID, series).Child("const/selected_menus");
    ReadCloud(reference, MenusPath(series), ReadError,
              [this, storyID, series, name = reference.Path(),
               callback = std::move(callback)](const CloudRead& read) {
                  if (read.state == CloudRead::State::OtherAccount) {
                      return;
                  }
                  std::string text = read.Found() ? TextOf(read.snapshot, name) : std::string();
                  Log(fmt::format("{0} {1} {2}/{3} SelectedMenu {4}", _loadTag, _remoteTag, storyID,
                                  series, text));
                  callback(text);
              });
}

void StoryDataHandler::SaveSeriesSelectedItems(const std::string& storyID, int series,
                                               const std::string& text) {
    if (!IsLoggin()) {
        (void)_preferences->SetString(fmt::format("{0}_{1}_story_selected_items", storyID, series),
                                      text);
    } else {
        _access.GetSeriesDataReference(storyID, series)
            .Child("data/selected_items")
            .SetValueAsync(text);
    }
    Log(_saveTag + " " + ModeTag() + " STORY SelectedItems " + text);
}

void StoryDataHandler::LoadSeriesSelectedItems(
    const std::string& storyID, int series,
    std::function<void(std::optional<std::string>)> callback) {
    if (!IsLoggin()) {
        std::string text =
            _preferences->GetString(fmt::format("{0}_{1}_story_selected_items", storyID, series));
        Log(_loadTag + " " + _localTag + " STORY SelectedItems " + text);
        callback(text);
        return;
    }
    auto reference = _access.GetSeriesDataReference(storyID, series).Child("data/selected_items");
    ReadCloud(
        reference, "", StoryReadError,
        [this, name = reference.Path(), callback = std::move(callback)](const CloudRead& read) {
            if (read.state == CloudRead::State::Failed ||
                read.state == CloudRead::State::OtherAccount) {
                // Putting on an empty outfit built on a failed read would overwrite the
                // account's real one; the heroine keeps what she wears.
                engine::Log::Error("[DataHandler]: " + name +
                                   " could not be read; the outfit is kept");
                callback(std::nullopt);
                return;
            }
            std::string text = read.Found() ? TextOf(read.snapshot, name) : std::string();
            Log(_loadTag + " " + _remoteTag + " STORY SelectedItems " + text);
            callback(text);
        });
}

void StoryDataHandler::SaveStoryVariable(const std::string& storyID, int series,
                                         const std::vector<StoryData>& vars) {
    std::string text = progress_text::FormatVariables(vars);
    if (!IsLoggin()) {
        (void)_preferences->SetString(fmt::format("{0}/{1}/data", storyID, series), text);
    } else {
        _access.GetSeriesDataReference(storyID, series).Child("data/variables").SetValueAsync(text);
    }
    Log(fmt::format("{0} {1} {2}/{3} variables ({4} kb)", _saveTag, ModeTag(), storyID, series,
                    Kb(text)),
        Magenta);
}

void StoryDataHandler::LoadStoryVariable(const std::string& storyID, int series,
                                         std::function<void(std::vector<StoryData>)> callback,
                                         int attemptsLeft) {
    if (!IsLoggin()) {
        const std::string key = fmt::format("{0}/{1}/data", storyID, series);
        std::vector<StoryData> vars;
        if (_preferences->HasKey(key)) {
            vars = progress_text::ParseVariables(_preferences->GetString(key), key);
        }
        Log(fmt::format("{0} {1} {2}/{3} variables", _loadTag, _localTag, storyID, series),
            Magenta);
        callback(std::move(vars));
        return;
    }
    auto reference = _access.GetSeriesDataReference(storyID, series).Child("data/variables");
    ReadCloud(
        reference, "", ReadError,
        [this, storyID, series, attemptsLeft, name = reference.Path(),
         callback = std::move(callback)](const CloudRead& read) mutable {
            if (read.state == CloudRead::State::Failed && attemptsLeft > 1) {
                // The chapter waits for these; a moment later the network may be back.
                std::weak_ptr<int> alive = _alive;
                _engine->AddInvoke(_host->Life(), "RetryVariables",
                                   engine::SecondsToMicros(VariableRetrySeconds),
                                   [this, alive, storyID, series, attemptsLeft,
                                    callback = std::move(callback)]() mutable {
                                       if (!alive.expired()) {
                                           LoadStoryVariable(storyID, series, std::move(callback),
                                                             attemptsLeft - 1);
                                       }
                                   });
                return;
            }
            std::vector<StoryData> vars;
            if (read.Found()) {
                vars = progress_text::ParseVariables(TextOf(read.snapshot, name), name);
            }
            Log(fmt::format("{0} {1} {2}/{3} variables", _loadTag, _remoteTag, storyID, series),
                Magenta);
            callback(std::move(vars));
        });
}

// ---- save histories ----

void StoryDataHandler::SaveStoryDataToServer(const std::string& storyID, int series,
                                             const std::string& text) {
    if (WriteOrHold(HistoryPath(series), text)) {
        _access.GetSeriesDataReference(storyID, series).Child("data/json_data").SetValueAsync(text);
    }
    Log(fmt::format("{0} {1} {2}/{3} data ({4} kb)", _saveTag, _remoteTag, storyID, series,
                    Kb(text)));
}

void StoryDataHandler::LoadStoryData(const std::string& storyID, int series,
                                     std::function<void(const std::string&, bool)> callback) {
    std::string local = _saveManager->GetSavedHistory(GetSaveHistoryKey(series));
    if (!local.empty() || !IsLoggin()) {
        callback(local, true);
        Log(fmt::format("{0} {1} {2}/{3} data ({4} kb)", _loadTag, ModeTag(), storyID, series,
                        Kb(local)),
            Yellow);
        return;
    }
    ReadCloud(_access.GetSeriesDataReference(storyID, series).Child("data/json_data"),
              HistoryPath(series), ReadError,
              [this, storyID, series, callback = std::move(callback)](const CloudRead& read) {
                  if (read.state == CloudRead::State::OtherAccount) {
                      return;
                  }
                  std::string text =
                      read.Found() ? TextOf(read.snapshot, HistoryPath(series)) : std::string();
                  Log(fmt::format("{0} {1} {2}/{3} data ({4} kb)", _loadTag, _remoteTag, storyID,
                                  series, Kb(text)),
                      Yellow);
                  callback(text, false);
              });
}

void StoryDataHandler::ClearStoriesData(const std::string& storyID, int series,
                                        std::function<void()> callback) {
    _saveManager->Delete(GetSaveHistoryKey(series));
    (void)_preferences->DeleteKey(fmt::format("{0}/{1}/data", storyID, series));
    (void)_preferences->DeleteKey(fmt::format("{0}_{1}_story_selected_items", storyID, series));
    const std::string clear = DebugX::ColorPart("Clear", Red);
    if (!IsLoggin()) {
        if (callback) {
            callback();
        }
        Log(fmt::format("{0} {1} {2}/{3} data", clear, _localTag, storyID, series));
        return;
    }
    // A history held back for the merge belongs to the series being cleared.
    _unconfirmed.erase(HistoryPath(series));
    _held.erase(HistoryPath(series));
    std::weak_ptr<int> alive = _alive;
    _access.GetSeriesDataReference(storyID, series)
        .Child("data")
        .RemoveValueAsync([this, alive, clear, storyID, series,
                           callback = std::move(callback)](const services::WriteAnswer& answer) {
            if (alive.expired()) {
                return;
            }
            // Done once the cloud has removed it, or has it in the durable outbox that delivers
            // it when the server can be reached again.
            if (answer.state == services::WriteAnswer::State::Rejected) {
                engine::Log::Error(
                    fmt::format("[DataHandler]: the cloud refused to clear {0}/{1}: {2}", storyID,
                                series, answer.Error));
            }
            if (callback) {
                callback();
            }
            Log(fmt::format("{0} {1} {2}/{3} data", clear, _remoteTag, storyID, series));
        });
}

// ---- retry and merge of values whose cloud read failed ----

void StoryDataHandler::RetryUnconfirmedReads() {
    if (_unconfirmed.empty() || !IsLoggin()) {
        return;  // after a change of mode the load that comes with it starts afresh
    }
    // A value stays unconfirmed, its saves held, until its merge: a save made while the retry is
    // on its way must not reach the cloud before the real value is known.
    bool storyData = false;
    for (const auto& path : std::set<std::string>(_unconfirmed)) {
        if (path.rfind("data/", 0) == 0) {
            storyData = true;
            continue;
        }
        int series = 0;
        if (std::sscanf(path.c_str(), "s%d/", &series) != 1) {
            continue;
        }
        ReadCloud(StoryReference().Child(path), path, ReadError,
                  [this, path, series](const CloudRead& read) {
                      if (read.state != CloudRead::State::Found &&
                          read.state != CloudRead::State::Absent) {
                          return;
                      }
                      std::string text = read.Found() ? TextOf(read.snapshot, path) : std::string();
                      if (path == MenusPath(series)) {
                          MergeSelectedMenus(series, text);
                      } else {
                          MergeSeriesData(series, text);
                      }
                  });
    }
    if (storyData) {
        ReadCloud(StoryReference().Child("data"), "", StoryReadError,
                  [this](const CloudRead& read) {
                      if (read.state == CloudRead::State::Failed) {
                          ScheduleRetry();
                      } else if (read.state != CloudRead::State::OtherAccount) {
                          MergeStoryData(read.snapshot);
                      }
                  });
    }
}

void StoryDataHandler::MergeStoryData(const services::DataSnapshot& data) {
    auto held = [this](const std::string& path) { return _held.count(path) > 0; };
    auto write = [this](const std::string& path) { return StoryReference().Child(path); };
    const int localSeries = _series;
    const auto cloudSeriesValue = CloudInteger(data.Child("last_series_num"));
    const int cloudSeries = cloudSeriesValue.value_or(0);
    int series = _series;

    if (Unconfirmed(SeriesNumPath)) {
        // Progress made on top of the fallback is kept when it went further than the cloud's.
        series = held(SeriesNumPath) ? std::max(cloudSeries, localSeries) : cloudSeries;
        if (held(SeriesNumPath) && series != cloudSeries) {
            write(SeriesNumPath).SetValueAsync(series);
        }
        _unconfirmed.erase(SeriesNumPath);
        _held.erase(SeriesNumPath);
    }
    if (Unconfirmed(UnlockedPath)) {
        bool cloudFlag = CloudBool(data.Child("is_unlocked")).value_or(false);
        bool flag = _seriesUnlocked;
        if (series == cloudSeries) {
            // A card spent on top of the fallback is not lost; neither is the cloud's.
            flag = series == localSeries && held(UnlockedPath) ? (cloudFlag || _seriesUnlocked)
                                                               : cloudFlag;
        }
        if (held(UnlockedPath) && flag != cloudFlag) {
            write(UnlockedPath).SetValueAsync(flag);
        }
        _seriesUnlocked = flag;
        _unconfirmed.erase(UnlockedPath);
        _held.erase(UnlockedPath);
    }
    if (Unconfirmed(AwailablePath)) {
        std::string cloudText;
        if (data.HasChild("awailable_items")) {
            cloudText = TextOf(data.Child("awailable_items"), write(AwailablePath).Path());
        }
        auto merged = progress_text::ParseAwailableItems(cloudText, write(AwailablePath).Path());
        for (const auto& [itemSeries, ids] : _awailableStoryItemsID) {
            for (const auto& id : ids) {
                if (!progress_text::ContainsAwailable(merged, id)) {
                    progress_text::AppendAwailable(merged, itemSeries, {id});
                }
            }
        }
        _awailableStoryItemsID = std::move(merged);
        std::string text = progress_text::FormatAwailableItems(_awailableStoryItemsID);
        if (text != cloudText) {
            write(AwailablePath).SetValueAsync(text);
        }
        _unconfirmed.erase(AwailablePath);
        _held.erase(AwailablePath);
    }
    if (Unconfirmed(SelectedPath)) {
        if (held(SelectedPath)) {
            // The outfit the player chose meanwhile is the latest one.
            write(SelectedPath).SetValueAsync(progress_text::JoinIdentifiers(_selectedItemsID));
        } else if (data.HasChild("selected_items")) {
            _selectedItemsID = progress_text::SplitIdentifiers(
                TextOf(data.Child("selected_items"), write(SelectedPath).Path()));
        }
        _unconfirmed.erase(SelectedPath);
        _held.erase(SelectedPath);
    }
    Log(fmt::format("{0} {1} merged the story data read again: SeriesNum {2}", _loadTag, _remoteTag,
                    series));
    if (series != _series) {
        _series = series;
        _currentSaveHistory.clear();
        OnChangeSeries.Raise(series);
    }
}

void StoryDataHandler::MergeSelectedMenus(int series, const std::string& cloudText) {
    const std::string path = MenusPath(series);
    if (!Unconfirmed(path)) {
        return;
    }
    auto cloud = progress_text::SplitIdentifiers(cloudText);
    auto merged = cloud;
    if (auto it = _held.find(path); it != _held.end()) {
        merged = Union(merged, progress_text::SplitIdentifiers(it->second));
        _held.erase(it);
    }
    if (series == _series) {
        merged = Union(merged, _selectedMenus);
        _selectedMenus = merged;
    }
    _unconfirmed.erase(path);
    if (merged != cloud) {
        SaveSeriesSelectedMenu(_storyID, series, progress_text::JoinIdentifiers(merged));
    }
}

void StoryDataHandler::MergeSeriesData(int series, const std::string& cloudText) {
    const std::string path = HistoryPath(series);
    if (!Unconfirmed(path)) {
        return;
    }
    const bool uploadWanted = _held.erase(path) > 0;
    _unconfirmed.erase(path);
    const std::string key = GetSaveHistoryKey(series);
    const std::string local = _saveManager->GetSavedHistory(key);
    auto adoptCloud = [&] {
        _saveManager->StoreSavedHistory(key, cloudText);
        if (series == _series) {
            _currentSaveHistory = cloudText;
        }
    };
    if (cloudText.empty()) {
        if (uploadWanted && !local.empty()) {
            SaveStoryDataToServer(_storyID, series, local);
        }
    } else if (local.empty()) {
        adoptCloud();
    } else if (SavePointCount(local) > SavePointCount(cloudText)) {
        // The play on top of the fallback went further than the cloud's copy.
        if (uploadWanted) {
            SaveStoryDataToServer(_storyID, series, local);
        }
    } else {
        engine::Log::Warning(fmt::format(
            "[DataHandler]: {0}/{1}: the cloud's save history goes as far as the one played "
            "while it could not be read, and replaces it",
            _storyID, series));
        adoptCloud();
    }
}

}  // namespace talebound
