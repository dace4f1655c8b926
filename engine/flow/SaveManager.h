#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Result.h"
#include "engine/flow/Variable.h"

namespace engine {
class Engine;
class PreferenceStore;
}  // namespace engine

namespace engine::json {
class Parser;
}
namespace simdjson::dom {
class element;
}

namespace engine::flow {

class Block;
class Flowchart;

// What a save point keeps: where the chapter was and every variable then.
struct SavePointData {
    std::string key;
    std::string description;
    std::string flowchart;
    std::string block;
    int commandIndex = 0;
    std::vector<Variable> variables;
};

// Records a save point each time a chapter passes one and keeps them as the save history, one
// versioned JSON text stored under a key of the preference store. Restoring resumes the chapter
// at the latest save point with the variables it had there. The history also keeps how often each
// block had run at the latest save point (for options hidden once visited); it is kept up to date
// from the blocks that ran since the previous save point, so passing one costs no more in a long
// chapter than in a short one. One per engine.
class SaveManager {
public:
    static constexpr int FormatVersion = 1;

    // A save point was added (key, description); one was restored (key).
    Event<std::string, std::string> OnSavePointAdded;
    Event<std::string> OnSavePointLoaded;

    // The engine's manager, made on first use.
    static SaveManager& For(Engine& engine);
    explicit SaveManager(Engine& engine);
    ~SaveManager();
    SaveManager(const SaveManager&) = delete;
    SaveManager& operator=(const SaveManager&) = delete;

    // The oldest save points are dropped beyond this many (0 keeps all).
    int historyLimit = 100;

    // Records where the chapter is: the block resumes after commandIndex on restore.
    void AddSavePoint(Flowchart& flowchart, const Block& block, int commandIndex, std::string key,
                      std::string description);
    // Writes the current history under the key.
    void Save(const std::string& key);
    // On the next update: restores the latest save point of the history under the key. No history,
    // a history that does not parse, or one without save points calls back with true and the
    // chapter starts fresh; a restored save point calls nothing back, raises OnSavePointLoaded and
    // resumes the chapter.
    void Load(const std::string& key, std::function<void(bool)> callback);
    int NumSavePoints() const;
    const std::deque<SavePointData>& SavePoints() const {
        ReadDeferredPoints();
        return _history;
    }
    void ClearHistory();
    // Block execution counts at the latest save point, by block name; kept in name order so that
    // the history's text comes out the same for the same history.
    const std::map<std::string, int, std::less<>>& ExecutionCounts() const {
        ReadDeferredCounts();
        return _counts;
    }

    // The history as its stored text, and back. A text that does not parse leaves the history
    // empty and is an error. Reading checks the whole text but decodes only the latest save point
    // and leaves the block counts in the parsed text: a restore costs what it resumes, and the
    // older points and the counts are decoded when first asked for.
    std::string HistoryText() const;
    Status SetHistoryText(std::string_view text);

    // The stored texts by key, for the progress store.
    std::string GetSavedHistory(const std::string& key) const;
    void StoreSavedHistory(const std::string& key, const std::string& text);
    bool SaveExists(const std::string& key) const;
    void Delete(const std::string& key);

    // Restores one save point into its flowchart now, with the history's block counts; false when
    // that flowchart does not exist.
    bool Restore(const SavePointData& point);
    // Restores the history's latest save point, without decoding the older ones; false when the
    // history is empty or the point's flowchart does not exist.
    bool RestoreLatest();

private:
    PreferenceStore* Store() const;
    void RunLoad(const std::string& key, const std::function<void(bool)>& callback);
    // Decode what reading a history text left in the parsed text.
    void ReadDeferredPoints() const;
    void ReadDeferredCounts() const;
    // Sets the chapter's blocks to the history's counts, from the parsed text while still there.
    // True when every block's count now says what the history holds for it, so that no block's
    // count needs taking again at the next save point.
    bool ApplyCounts(Flowchart& flowchart) const;
    void AppendCounts(std::string& out) const;

    Engine* _engine;
    // Kept between restores, so that reading a history allocates little. It also holds the
    // parsed text that the deferred points and counts below are read from.
    std::unique_ptr<json::Parser> _parser;
    // The oldest save points of a history text read last, checked but not yet decoded: they come
    // before _history.
    mutable std::vector<simdjson::dom::element> _unreadPoints;
    mutable std::size_t _unreadFrom = 0;  // the first of _unreadPoints still in the history
    // A deque: the oldest point leaves the front as each new one arrives past the limit.
    mutable std::deque<SavePointData> _history;
    // The counts of a history text read last, checked and in name order but not yet decoded,
    // and the counts taken at save points since, over them (a count of 0 or less drops the
    // block). While they are pending, _counts is empty.
    mutable std::vector<simdjson::dom::element> _unreadCounts;  // one object, or none
    mutable std::map<std::string, int, std::less<>> _countChanges;
    mutable std::map<std::string, int, std::less<>> _counts;
};

}  // namespace engine::flow
