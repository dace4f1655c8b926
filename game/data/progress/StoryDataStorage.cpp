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

// Colours of the progress log lines: green for the opened flag, yellow for save histories, magenta
// for story variables and red for the word Clear.
constexpr engine::Color Green{0, 1, 0, 1};
constexpr engine::Color Yellow{1, 0.92156863f, 0.015686275f, 1};
constexpr engine::Color Magenta{1, 0, 1, 1};
constexpr engine::Color Red{1, 0, 0, 1};

const std::string StoryReadError = "Не получилось прочитать данные истории";
const std::string ReadError = "Не получилось прочитать данные";

// These paths are relative to the story's cloud node and also serve as the keys of _unconfirmed
// and _held. RetryUnconfirmedReads recognises the story-wide values by the "data/" prefix and
// fetches them in one read, so a new story-wide path has to begin with it too.
const std::string SeriesNumPath = "data/last_series_num";
const std::string UnlockedPath = "data/is_unlocked";
const std::string AwailablePath = "data/awailable_items";
const std::string SelectedPath = "data/selected_items";

// Per-series paths must begin with "s", the number and a slash, because RetryUnconfirmedReads
// parses the series back out of the path. MenusPath(3) gives "s3/const/selected_menus", from which
// it reads 3.
std::string MenusPath(int series) {
    return fmt::format("s{0}/const/selected_menus", series);
}
std::string HistoryPath(int series) {
    return fmt::format("s{0}/data/json_data", series);
}

// Size for the log, counted as two bytes for each byte of the string: a text of 1536 bytes is
// shown as 3.
std::string Kb(const std::string& text) {
    return fmt::format("{:g}", static_cast<double>(text.size()) * 2.0 / 1024.0);
}

// The spelling matters beyond the log: a held flag is kept as this text and read back with
// ParseBool in MergeSeriesUnlocked.
const char* BoolText(bool value) {
    return value ? "True" : "False";
}

// An integer stored in the cloud: a JSON integer in the 32-bit range, or its decimal text.
std::optional<int> CloudInteger(const services::DataSnapshot& snapshot) {
    const auto& json = snapshot.Json();
    if (json.is_number_integer()) {
        if (json.is_number_unsigned()) {
            // The JSON library keeps parsed non-negative integers as unsigned. They are compared
            // before any narrowing, so 2147483647 passes, while 2147483648 gives no value instead
            // of wrapping to a negative series.
            auto value = json.get<unsigned long long>();
            return value <= static_cast<unsigned long long>(INT_MAX)
                       ? std::optional<int>(static_cast<int>(value))
                       : std::nullopt;
        }
        // Signed values are read at 64 bits and checked against both ends of int before the cast.
        auto value = json.get<long long>();
        return value >= INT_MIN && value <= INT_MAX ? std::optional<int>(static_cast<int>(value))
                                                    : std::nullopt;
    }
    // Reached for anything that is not a JSON integer. A text goes through ParseDecimal; a
    // fraction such as 3.0, a boolean or null ends as no value.
    int value = 0;
    if (json.is_string() &&
        progress_text::ParseDecimal(json.get_ref<const std::string&>(), value)) {
        return value;
    }
    return std::nullopt;
}

// A flag stored in the cloud: a JSON boolean, or "True" / "False" in any letter case.
std::optional<bool> CloudBool(const services::DataSnapshot& snapshot) {
    // Numbers are not accepted as flags: a stored 1 gives no value, although the local preference
    // does use 1 for true.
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
    // With exceptions switched off, a broken text comes back as a discarded value. JSON without a
    // savePoints array also counts as -1, so in MergeSeriesData an unreadable local history can
    // never beat the cloud's, while a readable one with 0 points beats an unreadable cloud copy.
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object() || !json.contains("savePoints") ||
        !json["savePoints"].is_array()) {
        return -1;
    }
    return static_cast<int>(json["savePoints"].size());
}

// Keeps the order of the first list and appends what is new from the second: {a, b} with {b, c, c}
// gives {a, b, c}. The result differs from the first list exactly when something was added, which
// MergeSelectedMenus uses to decide whether to write.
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

// Names the place a value lives in under the current mode: the full cloud path when logged in, the
// preference key otherwise.
std::string StoryDataHandler::KeyName(const std::string& preferenceKey,
                                      const std::string& cloudPath) const {
    return IsLoggin() ? StoryReference().Child(cloudPath).Path() : preferenceKey;
}

// Common path of the cloud reads here. It sorts the answer into a CloudRead and hands it to done,
// which is not called once the handler is gone. A failure with a non-empty path marks that value
// unconfirmed before done runs, so saves made by the caller on top of its fallback are already
// held back. An empty path opts out of the marking.
void StoryDataHandler::ReadCloud(const services::DatabaseReference& reference,
                                 const std::string& path, const std::string& errorText,
                                 CloudReadDone done) {
    // The answer may arrive after the handler is destroyed. The lambda holds a bare this, so the
    // token has to be checked before any member is touched.
    std::weak_ptr<int> alive = _alive;
    // The path of the story's node stands for the account and story the read was made for; it is
    // compared again when the answer arrives.
    const std::string account = StoryReference().Path();
    // A failure marks its path only while the load generation is still the one the read started
    // in, so a late failure from an earlier load cannot put a value of a newer load on hold.
    const unsigned generation = _loadGeneration;
    reference.GetValueAsync([this, alive, account, generation, path, errorText,
                             done = std::move(done)](const services::ReadAnswer& answer) {
        if (alive.expired()) {
            return;
        }
        CloudRead read;
        // Tested before the failure branch on purpose: UnconfirmedKey is built from the current
        // account, so a failed read of the former account would otherwise leave its mark on the
        // new one.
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
            // An absent node is a successful read that found nothing: the state is neither Found
            // nor Failed, and callers go on with an empty or default value and may merge.
            read.state = CloudRead::State::Found;
            read.snapshot = answer.Snapshot;
        }
        done(read);
    });
}

// ---- series number and opened flag (both read from the story's data node) ----

void StoryDataHandler::SaveSeriesNum(const std::string& storyID, int series) {
    // All saves with a hold follow this pattern: without a login the value goes to the
    // preferences, otherwise WriteOrHold decides whether it may go to the cloud now. The number is
    // held as decimal text, which MergeSeriesNum parses back.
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
    // A real integer can equal only one of the two defaults, so only an entry that cannot be read
    // as an integer returns both. A stored INT_MIN, for example, answers INT_MIN to the second
    // question and is accepted. HasKey comes first because a missing key would also return both
    // defaults.
    return preferences.HasKey(key) && preferences.GetInt(key, INT_MIN) == INT_MIN &&
           preferences.GetInt(key, INT_MAX) == INT_MAX;
}

}  // namespace

// Delivers the series number, 0 when none is stored. The callback runs at once from the
// preferences, or later from the cloud; it is not called when the account changed in between.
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
    // The read covers the whole data node, while a failure is recorded under the path of the
    // series number alone.
    ReadCloud(_access.GetStoryDataReference(storyID).Child("data"), SeriesNumPath, StoryReadError,
              [this, callback = std::move(callback)](const CloudRead& read) {
                  if (read.state == CloudRead::State::OtherAccount) {
                      return;
                  }
                  int series = CloudSeries(read.snapshot).value_or(0);
                  // The value may still be unconfirmed from an earlier failed read. Now that the
                  // cloud has answered, the number held meanwhile is merged with it. A failed read
                  // must not get here, because the merge calls Confirm and would give up the held
                  // value without knowing the cloud's.
                  if (read.state != CloudRead::State::Failed && Unconfirmed(SeriesNumPath)) {
                      series = MergeSeriesNum(CloudSeries(read.snapshot));
                  }
                  Log(fmt::format("{0} {1} SeriesNum {2}", _loadTag, _remoteTag, series));
                  callback(series);
              });
}

void StoryDataHandler::SaveSeriesUnlocked(const std::string& storyID, bool unlocked) {
    // One flag, three forms: 1 or 0 in the preferences, a JSON boolean in the cloud, and the text
    // True or False while it is held.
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
        // Only exactly 1 means unlocked; a missing key, an entry of another kind or any other
        // number leaves the series locked.
        bool unlocked = _preferences->GetInt(key, 0) == 1;
        Log(fmt::format("{0} {1} awailable {2}", _loadTag, _localTag, BoolText(unlocked)), Green);
        callback(unlocked);
        return;
    }
    // The parent node is read rather than the flag alone because merging the flag needs the series
    // number from the same snapshot: a flag only has meaning for the series it was stored with.
    ReadCloud(
        _access.GetStoryDataReference(storyID).Child("data"), UnlockedPath, StoryReadError,
        [this, callback = std::move(callback)](const CloudRead& read) {
            if (read.state == CloudRead::State::OtherAccount) {
                return;
            }
            bool unlocked = CloudFlag(read.snapshot);
            if (read.state != CloudRead::State::Failed && Unconfirmed(UnlockedPath)) {
                unlocked = MergeSeriesUnlocked(CloudSeries(read.snapshot).value_or(0), unlocked);
            }
            Log(fmt::format("{0} {1} awailable {2}", _loadTag, _remoteTag, BoolText(unlocked)),
                Green);
            callback(unlocked);
        });
}

// Tells a missing number from a present one. A missing entry is silent and an unusable one is
// logged, but both give no value. Loads turn that into 0, while MergeSeriesNum uses the difference
// to write the number even when it is 0.
std::optional<int> StoryDataHandler::CloudSeries(const services::DataSnapshot& data) const {
    if (!data.HasChild("last_series_num")) {
        return std::nullopt;
    }
    auto child = data.Child("last_series_num");
    auto value = CloudInteger(child);
    if (!value) {
        engine::Log::Error("[DataHandler]: " + StoryReference().Child(SeriesNumPath).Path() +
                           " is not an integer: " + child.GetRawJsonValue() + "; series 0 is used");
    }
    return value;
}

// A missing flag reads as locked without a message; one that is present but not a boolean or its
// text is logged and reads as locked too.
bool StoryDataHandler::CloudFlag(const services::DataSnapshot& data) const {
    if (!data.HasChild("is_unlocked")) {
        return false;
    }
    auto child = data.Child("is_unlocked");
    auto value = CloudBool(child);
    if (!value) {
        engine::Log::Error("[DataHandler]: " + StoryReference().Child(UnlockedPath).Path() +
                           " is not True or False: " + child.GetRawJsonValue() +
                           "; the series is locked");
    }
    return value.value_or(false);
}

// ---- story-wide texts ----

namespace {

// Hands over the text of a cloud value, logging one that is not a text.
std::string TextOf(const services::DataSnapshot& snapshot, const std::string& name) {
    // The name serves only the log message. The empty result looks the same to callers as a value
    // that was never stored.
    if (auto text = CloudText(snapshot)) {
        return *text;
    }
    engine::Log::Error("[DataHandler]: " + name + " is not a text: " + snapshot.GetRawJsonValue() +
                       "; it is read as empty");
    return {};
}

}  // namespace

void StoryDataHandler::SaveAwailableItems(const std::string& storyID, const std::string& text) {
    // The text is held exactly as it would be written, so MergeAwailableItems can parse the held
    // copy and the cloud's with the same parser.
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
    // A failed read hands over an empty text, but the path is already marked by then, so a list
    // saved on top of it is held and later merged instead of replacing the cloud's list.
    ReadCloud(
        reference, AwailablePath, StoryReadError,
        [this, name = reference.Path(), callback = std::move(callback)](const CloudRead& read) {
            if (read.state == CloudRead::State::OtherAccount) {
                return;
            }
            std::string text = read.Found() ? TextOf(read.snapshot, name) : std::string();
            if (read.state != CloudRead::State::Failed && Unconfirmed(AwailablePath)) {
                text = MergeAwailableItems(text);
            }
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
            // As with the other story-wide values, a merge is made only once the cloud has really
            // answered; it may return the held outfit instead of the text just read.
            if (read.state != CloudRead::State::Failed && Unconfirmed(SelectedPath)) {
                text = MergeSelectedItems(text);
            }
            Log(_loadTag + " " + _remoteTag + " SelectedItems " + text);
            callback(text);
        });
}

// ---- per-series values ----

void StoryDataHandler::SaveSeriesSelectedMenu(const std::string& storyID, int series,
                                              const std::string& text) {
    // An empty text is dropped in both modes, so saving nothing leaves the stored choices as they
    // are; this method cannot be used to clear them.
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
    // Has to come before the read: a mark kept in the preferences by an earlier run is brought
    // back here, so the answer below goes through MergeSelectedMenus instead of passing over the
    // held choices.
    RestoreUnconfirmed(MenusPath(series));
    auto reference = _access.GetSeriesDataReference(storyID, series).Child("const/selected_menus");
    ReadCloud(reference, MenusPath(series), ReadError,
              [this, storyID, series, name = reference.Path(),
               callback = std::move(callback)](const CloudRead& read) {
                  if (read.state == CloudRead::State::OtherAccount) {
                      return;
                  }
                  std::string text = read.Found() ? TextOf(read.snapshot, name) : std::string();
                  if (read.state != CloudRead::State::Failed && Unconfirmed(MenusPath(series))) {
                      text = MergeSelectedMenus(series, text);
                  }
                  Log(fmt::format("{0} {1} {2}/{3} SelectedMenu {4}", _loadTag, _remoteTag, storyID,
                                  series, text));
                  callback(text);
              });
}

void StoryDataHandler::SaveSeriesSelectedItems(const std::string& storyID, int series,
                                               const std::string& text) {
    // No hold is needed for this value: a failed load reports no value instead of an empty
    // fallback, so the caller can tell that there is nothing to build a new outfit on.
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

// The callback gets three kinds of result: no value when the cloud could not be read or the
// account changed, an empty text when nothing is stored, and otherwise the stored text. Unlike
// most loads here, it is also called after a change of account.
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

// Written straight to its place without a hold. The format made by FormatVariables is what
// LoadStoryVariable parses back.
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

// attemptsLeft counts the reads still allowed, this one included: with 3, a cloud that keeps
// failing is read three times, VariableRetrySeconds apart, and then the callback gets an empty
// list. Local loads do not retry.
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
    // The lambda is mutable so that the callback can be moved on into the delayed retry. That
    // branch must return straight away, since the moved callback can no longer be called here; the
    // retry takes over the duty to call it.
    ReadCloud(
        reference, "", ReadError,
        [this, storyID, series, attemptsLeft, name = reference.Path(),
         callback = std::move(callback)](const CloudRead& read) mutable {
            if (read.state == CloudRead::State::Failed && attemptsLeft > 1) {
                // The chapter waits for these; a moment later the network may be back.
                std::weak_ptr<int> alive = _alive;
                // The delay leaves time for the handler to go away, so the token is checked again
                // before the load is repeated with one attempt fewer.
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
    // For use when logged in only, as there is no local branch. While the history is unconfirmed,
    // the held text mainly records that an upload was wanted: MergeSeriesData later takes the
    // history itself from the save manager.
    if (WriteOrHold(HistoryPath(series), text)) {
        _access.GetSeriesDataReference(storyID, series).Child("data/json_data").SetValueAsync(text);
    }
    Log(fmt::format("{0} {1} {2}/{3} data ({4} kb)", _saveTag, _remoteTag, storyID, series,
                    Kb(text)));
}

// Chooses between three sources. An unconfirmed history is read and merged; otherwise a local
// history wins without asking the cloud; only a logged-in player with no local history gets the
// cloud's copy directly. The flag in the callback is true when the text came from the save manager
// or has been stored there, and false when it comes from the cloud and has not been stored by this
// method.
void StoryDataHandler::LoadStoryData(const std::string& storyID, int series,
                                     std::function<void(const std::string&, bool)> callback) {
    std::string local = _saveManager->GetSavedHistory(GetSaveHistoryKey(series));
    if (IsLoggin()) {
        // The key of a stored mark is built from the account's cloud path, so marks are brought
        // back only when logged in. This has to precede the Unconfirmed test below, which looks
        // only at memory.
        RestoreUnconfirmed(HistoryPath(series));
    }
    if (IsLoggin() && Unconfirmed(HistoryPath(series))) {
        // The local history may have been played on a fallback: it wins only by the merge.
        ReadCloud(
            _access.GetSeriesDataReference(storyID, series).Child("data/json_data"),
            HistoryPath(series), ReadError,
            [this, storyID, series, local, callback = std::move(callback)](const CloudRead& read) {
                if (read.state == CloudRead::State::OtherAccount) {
                    return;
                }
                // If the read fails again, the local history is played on and the path stays
                // marked, so the merge is left for a later read.
                std::string text = local;
                if (read.state != CloudRead::State::Failed) {
                    text = MergeSeriesData(series, read.Found()
                                                       ? TextOf(read.snapshot, HistoryPath(series))
                                                       : std::string());
                }
                Log(fmt::format("{0} {1} {2}/{3} data ({4} kb)", _loadTag, _remoteTag, storyID,
                                series, Kb(text)),
                    Yellow);
                callback(text, true);
            });
        return;
    }
    // Without a login even an empty local history is final, because there is nowhere else to look.
    if (!local.empty() || !IsLoggin()) {
        callback(local, true);
        Log(fmt::format("{0} {1} {2}/{3} data ({4} kb)", _loadTag, ModeTag(), storyID, series,
                        Kb(local)),
            Yellow);
        return;
    }
    // Here the player is logged in, has no local history and has no mark on the path. A failure
    // marks the path, so a history saved from this empty start is held instead of replacing the
    // cloud's.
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

// Removes the local copies in either mode, then the data node of the series in the cloud, which
// holds its history, variables and outfit together. The paid menu choices lie under const, outside
// that node, and are left in place both locally and in the cloud.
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
    Confirm(HistoryPath(series));
    std::weak_ptr<int> alive = _alive;
    _access.GetSeriesDataReference(storyID, series)
        .Child("data")
        .RemoveValueAsync([this, alive, clear, storyID, series,
                           callback = std::move(callback)](const services::WriteAnswer& answer) {
            // Checked before the callback as well as before the log, since both belong to a
            // handler that may have gone while the removal was on its way.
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
            // Runs after a refusal too, so a caller waiting for the clearing can go on; the
            // refusal itself is only logged.
            if (callback) {
                callback();
            }
            Log(fmt::format("{0} {1} {2}/{3} data", clear, _remoteTag, storyID, series));
        });
}

// ---- values whose cloud read failed: kept unconfirmed, retried and merged ----

std::string StoryDataHandler::UnconfirmedKey(const std::string& path) const {
    // Per account: the cloud path names the account and the story.
    return "unconfirmed/" + StoryReference().Child(path).Path();
}

// Puts a path on hold in memory and in the preferences, so the hold outlasts a restart. The stored
// entry is "?" while nothing has been saved and "=" plus the text once WriteOrHold has kept
// something.
void StoryDataHandler::MarkUnconfirmed(const std::string& path) {
    _unconfirmed.insert(path);
    const std::string key = UnconfirmedKey(path);
    // An existing entry is left alone: it may already carry a held text from an earlier failure,
    // which "?" would wipe out.
    if (!_preferences->HasKey(key)) {
        (void)_preferences->SetString(key, "?");  // a failure is logged by the store
    }
    ScheduleRetry();
}

// Brings a mark from the preferences back into memory, along with its held text. A path already
// marked in memory is skipped, since its held text may be newer than the stored one. Call it when
// logged in, as the key depends on the account.
void StoryDataHandler::RestoreUnconfirmed(const std::string& path) {
    const std::string key = UnconfirmedKey(path);
    if (Unconfirmed(path) || !_preferences->HasKey(key)) {
        return;
    }
    _unconfirmed.insert(path);
    std::string kept = _preferences->GetString(key);
    // The leading sign tells a held empty text from no held text: "=" restores an empty string,
    // "=True" restores True, and "?" restores only the mark.
    if (!kept.empty() && kept.front() == '=') {
        _held[path] = kept.substr(1);
    }
    ScheduleRetry();
}

// True means the caller must write the value to the cloud itself; false means it has been kept
// here. Only the latest text is kept for each path, in memory for the merge and in the preferences
// in case the program ends first.
bool StoryDataHandler::WriteOrHold(const std::string& path, const std::string& heldText) {
    if (!Unconfirmed(path)) {
        return true;
    }
    _held[path] = heldText;
    (void)_preferences->SetString(UnconfirmedKey(path), "=" + heldText);
    engine::Log::Warning("[DataHandler]: " + _storyID + "/" + path +
                         " is held back until its cloud copy has been read");
    return false;
}

// Ends the hold on a path in memory and in the preferences and returns the text saved meanwhile,
// if there was one. The merges call it before they save: with the path still unconfirmed,
// WriteOrHold would hold their result back again instead of letting it reach the cloud.
std::optional<std::string> StoryDataHandler::Confirm(const std::string& path) {
    std::optional<std::string> held;
    if (auto it = _held.find(path); it != _held.end()) {
        held = it->second;
        _held.erase(it);
    }
    _unconfirmed.erase(path);
    if (IsLoggin() && _preferences->HasKey(UnconfirmedKey(path))) {
        (void)_preferences->DeleteKey(UnconfirmedKey(path));
    }
    return held;
}

// At most one retry waits at a time, however many paths are marked; that one covers them all. With
// nothing unconfirmed, no timer is started.
void StoryDataHandler::ScheduleRetry() {
    const auto* host = _host->Life().get();
    if (!_unconfirmed.empty() && !_engine->IsInvoking(host, "RetryUnconfirmedReads")) {
        _engine->AddInvoke(_host->Life(), "RetryUnconfirmedReads",
                           engine::SecondsToMicros(RetryReadSeconds),
                           [this] { RetryUnconfirmedReads(); });
    }
}

void StoryDataHandler::RetryUnconfirmedReads() {
    if (_unconfirmed.empty() || !IsLoggin()) {
        return;  // after a change of mode the load that comes with it starts afresh
    }
    // A value stays unconfirmed, its saves held, until its merge: a save made while the retry is
    // on its way must not reach the cloud before the real value is known.
    bool storyData = false;
    // Loops over a copy because the answers change the set: Confirm erases from it and
    // MarkUnconfirmed inserts. An answer arriving during the loop would otherwise alter the set
    // being walked.
    for (const auto& path : std::set<std::string>(_unconfirmed)) {
        if (path.rfind("data/", 0) == 0) {
            storyData = true;
            continue;
        }
        int series = 0;
        // Takes the series from the front of the path: "s12/data/json_data" gives 12. A path
        // without a number in that place is skipped.
        if (std::sscanf(path.c_str(), "s%d/", &series) != 1) {
            continue;
        }
        ReadCloud(StoryReference().Child(path), path, ReadError,
                  [this, path, series](const CloudRead& read) {
                      // A failure needs nothing more here, as ReadCloud marks the path and
                      // schedules the next retry. The last test covers a load that merged the
                      // value while this read was on its way: its held text is gone by then, and a
                      // second merge would fall back to the cloud's older copy.
                      if (read.state == CloudRead::State::Failed ||
                          read.state == CloudRead::State::OtherAccount || !Unconfirmed(path)) {
                          return;
                      }
                      std::string text = read.Found() ? TextOf(read.snapshot, path) : std::string();
                      if (path == MenusPath(series)) {
                          text = MergeSelectedMenus(series, text);
                          // Only the series being played has its choices or history in memory; for
                          // another series the merge updates the stored copies alone.
                          if (series == _series) {
                              _selectedMenus = progress_text::SplitIdentifiers(text);
                          }
                      } else {
                          text = MergeSeriesData(series, text);
                          if (series == _series) {
                              _currentSaveHistory = text;
                          }
                      }
                  });
    }
    if (storyData) {
        // One read serves all marked story-wide values. It passes no path, so a failure marks
        // nothing and the next retry has to be scheduled by hand below.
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

// Merges each story-wide value that is still unconfirmed from a single snapshot. The series number
// must go first: it sets _series and _playerSeriesAtMerge, and MergeSeriesUnlocked needs both to
// decide which series a flag belongs to.
void StoryDataHandler::MergeStoryData(const services::DataSnapshot& data) {
    const auto cloudSeries = CloudSeries(data);
    if (Unconfirmed(SeriesNumPath)) {
        int series = MergeSeriesNum(cloudSeries);
        if (series != _series) {
            _series = series;
            // The history in memory belongs to the series just left, so it is emptied before
            // listeners hear of the new number.
            _currentSaveHistory.clear();
            OnChangeSeries.Raise(series);
        }
    }
    if (Unconfirmed(UnlockedPath)) {
        _seriesUnlocked = MergeSeriesUnlocked(cloudSeries.value_or(0), CloudFlag(data));
    }
    // A child missing from the snapshot gives an empty text, so a value the cloud never had merges
    // like an empty one.
    auto text = [this, &data](const char* child, const std::string& path) {
        return data.HasChild(child) ? TextOf(data.Child(child), StoryReference().Child(path).Path())
                                    : std::string();
    };
    if (Unconfirmed(AwailablePath)) {
        AwailableItemsLoaded(MergeAwailableItems(text("awailable_items", AwailablePath)));
    }
    if (Unconfirmed(SelectedPath)) {
        SelectedItemsLoaded(MergeSelectedItems(text("selected_items", SelectedPath)));
    }
}

// Takes the higher of the cloud's number and the one held. With cloud 2 and held 4 the result is 4
// and is written back; with cloud 3 and held 1 it is 3 and nothing is written. If nothing was
// held, the cloud's number stands, or 0 when there is none.
int StoryDataHandler::MergeSeriesNum(std::optional<int> cloudSeries) {
    auto held = Confirm(SeriesNumPath);
    int heldSeries = 0;
    // Here -1 stands for no usable held number. The value outlives this call because
    // MergeSeriesUnlocked needs to know which series the player had reached before the merge.
    _playerSeriesAtMerge = held && progress_text::ParseDecimal(*held, heldSeries) ? heldSeries : -1;
    const int cloud = cloudSeries.value_or(0);
    if (_playerSeriesAtMerge < 0) {
        return cloud;
    }
    // Progress made on top of the fallback is kept when it went further than the cloud's.
    const int merged = std::max(cloud, _playerSeriesAtMerge);
    // A number missing from the cloud is written even when the result is 0. The path has been
    // confirmed above, so this save goes to the cloud and is not held again.
    if (!cloudSeries || merged != *cloudSeries) {
        SaveSeriesNum(_storyID, merged);
    }
    Log(fmt::format("{0} {1} SeriesNum {2} merged (cloud {3}, played {4})", _loadTag, _remoteTag,
                    merged, cloud, _playerSeriesAtMerge));
    return merged;
}

// Decides between two flags that may belong to different series. With nothing held, the cloud's
// flag counts only if the cloud is at the current series; otherwise the flag in memory stays.
bool StoryDataHandler::MergeSeriesUnlocked(int cloudSeries, bool cloudFlag) {
    auto held = Confirm(UnlockedPath);
    bool heldFlag = false;
    if (!held || !progress_text::ParseBool(*held, heldFlag)) {
        return _series == cloudSeries ? cloudFlag : _seriesUnlocked;
    }
    // Without a number from the series merge, the player is taken to have been in the current
    // series. The remembered number is used once and then reset.
    const int playerSeries = _playerSeriesAtMerge >= 0 ? _playerSeriesAtMerge : _series;
    _playerSeriesAtMerge = -1;
    bool merged = cloudFlag;
    // Three cases. Cloud and player both at 3: either flag opens the series. Cloud at 3, player at
    // 4, merged to 4: the held flag counts, since the cloud's speaks of series 3. Cloud at 3,
    // player at 2, merged to 3: the cloud's flag stays.
    if (_series == cloudSeries && playerSeries == cloudSeries) {
        merged = cloudFlag || heldFlag;  // a card spent on either side is not lost
    } else if (_series == playerSeries) {
        merged = heldFlag;  // the player's series went further: its flag is the player's
    }
    // Written only when the cloud's flag differs from the result, which includes setting it to
    // false after the player moved on to a series that is still locked.
    if (merged != cloudFlag) {
        SaveSeriesUnlocked(_storyID, merged);
    }
    return merged;
}

std::string StoryDataHandler::MergeAwailableItems(const std::string& cloudText) {
    auto held = Confirm(AwailablePath);
    if (!held) {
        return cloudText;
    }
    // Every item unlocked on either side stays unlocked.
    const std::string name = StoryReference().Child(AwailablePath).Path();
    auto merged = progress_text::ParseAwailableItems(cloudText, name);
    for (const auto& [itemSeries, ids] : progress_text::ParseAwailableItems(*held, name)) {
        for (const auto& id : ids) {
            // The check takes the id without a series, so an item the cloud lists under one series
            // is not added again under another.
            if (!progress_text::ContainsAwailable(merged, id)) {
                progress_text::AppendAwailable(merged, itemSeries, {id});
            }
        }
    }
    std::string text = progress_text::FormatAwailableItems(merged);
    // Compares the formatted result with the text as read, so a cloud text that formats
    // differently is written back even when no item was added.
    if (text != cloudText) {
        SaveAwailableItems(_storyID, text);
    }
    return text;
}

std::string StoryDataHandler::MergeSelectedItems(const std::string& cloudText) {
    auto held = Confirm(SelectedPath);
    // An empty held text still counts as a choice: it replaces the cloud's outfit, whereas no held
    // text leaves it alone.
    if (!held) {
        return cloudText;
    }
    // The outfit the player chose meanwhile is the latest one.
    if (*held != cloudText) {
        SaveSelectedItems(_storyID, *held);
    }
    return *held;
}

// Joins the cloud's choices with the held ones, the cloud's first. With cloud {a, b} and held {b,
// c}, the result {a, b, c} is saved; if the held ones add nothing, no write is made.
std::string StoryDataHandler::MergeSelectedMenus(int series, const std::string& cloudText) {
    auto held = Confirm(MenusPath(series));
    if (!held) {
        return cloudText;
    }
    // A choice paid for on either side stays paid.
    auto cloud = progress_text::SplitIdentifiers(cloudText);
    auto merged = Union(cloud, progress_text::SplitIdentifiers(*held));
    std::string text = progress_text::JoinIdentifiers(merged);
    if (merged != cloud) {
        SaveSeriesSelectedMenu(_storyID, series, text);
    }
    return text;
}

std::string StoryDataHandler::MergeSeriesData(int series, const std::string& cloudText) {
    // Only the fact that a save was held matters here; the text itself comes from the save
    // manager. Without a held save the histories are still compared, but nothing is uploaded.
    const bool uploadWanted = Confirm(HistoryPath(series)).has_value();
    const std::string key = GetSaveHistoryKey(series);
    std::string local = _saveManager->GetSavedHistory(key);
    // The cloud has no history, so the local one stands, even if it is empty.
    if (cloudText.empty()) {
        if (uploadWanted && !local.empty()) {
            SaveStoryDataToServer(_storyID, series, local);
        }
        return local;
    }
    // The local copy wins only with strictly more save points: 7 against 5 keeps the local one, 5
    // against 5 takes the cloud's.
    if (!local.empty() && SavePointCount(local) > SavePointCount(cloudText)) {
        // The play on top of the fallback went further than the cloud's copy.
        if (uploadWanted) {
            SaveStoryDataToServer(_storyID, series, local);
        }
        return local;
    }
    if (!local.empty()) {
        engine::Log::Warning(
            fmt::format("[DataHandler]: {0}/{1}: the cloud's save history goes as far as the one "
                        "played while it could not be read, and replaces it",
                        _storyID, series));
    }
    // Storing the cloud's text keeps the save manager in step with what is returned; LoadStoryData
    // relies on this when it passes true with the merged history.
    _saveManager->StoreSavedHistory(key, cloudText);
    return cloudText;
}

}  // namespace talebound
