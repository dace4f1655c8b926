/*
 * Turns a catalogue file into a list of story references and loads those stories together.
 * ReadStoriesCollectList checks the file and builds the list; GetStoriesDatas starts one load per
 * reference and keeps them as a pending request. The entries are taken over lazily: a StoryInfos
 * call runs Settle, which copies the results once every load has succeeded and then drops the
 * request. After a failure the request stays pending until ReleaseAssets drops it or another
 * GetStoriesDatas call replaces it.
 */
#include "game/story/catalogue/StoriesCollectList.h"

#include <map>
#include <set>

#include "engine/core/Engine.h"
#include "game/character/model/ContentReader.h"
#include "game/story/catalogue/StoryInfoReader.h"

namespace talebound {

// The loads of one request of every entry, and the identifiers read so far, so that a second
// story under one identifier fails its load.
struct StoriesCollectList::PendingEntries : engine::Object {
    std::vector<std::shared_ptr<AssetLoad<StoryDataInfo>>> loads;
    std::map<std::string, std::string> seen;  // storyID → the file it was read from
};

namespace {

// Takes the loads by value because a coroutine keeps its parameters in its own frame; a reference
// could dangle once the caller returns.
engine::Routine WaitForEntries(std::vector<std::shared_ptr<AssetLoad<StoryDataInfo>>> loads) {
    for (const auto& load : loads) {
        co_await *load;
    }
}

}  // namespace

StoriesCollectList::StoriesCollectList(std::vector<std::string> storyInfoAddresses) {
    for (auto& address : storyInfoAddresses) {
        storyInfosAsset.emplace_back(std::move(address));
    }
}

const std::vector<std::shared_ptr<StoryDataInfo>>& StoriesCollectList::StoryInfos() const {
    Settle();
    return _storyInfos;
}

void StoriesCollectList::Settle() const {
    if (!_pending) {
        return;
    }
    // One unfinished or failed load stops the takeover, so a partial catalogue is not shown: with
    // two of three loaded, StoryInfos stays empty.
    for (const auto& load : _pending->loads) {
        if (!load->Succeeded()) {
            return;
        }
    }
    _storyInfos.clear();
    for (const auto& load : _pending->loads) {
        _storyInfos.push_back(load->Result());
    }
    _pending.reset();
}

std::vector<std::shared_ptr<AssetLoad<StoryDataInfo>>> StoriesCollectList::GetStoriesDatas() {
    return GetStoriesDatas(engine::Engine::Current().Service<engine::AssetLoader>());
}

std::vector<std::shared_ptr<AssetLoad<StoryDataInfo>>> StoriesCollectList::GetStoriesDatas(
    engine::AssetLoader& loader) {
    // Going through StoryInfos settles a finished request first, so its entries are not loaded a
    // second time.
    if (!StoryInfos().empty()) {
        return {};
    }
    auto pending = std::make_shared<PendingEntries>();
    // The pending request owns the loads and each load is given this reader, so a shared pointer
    // captured here could form a cycle that keeps them all alive.
    std::weak_ptr<PendingEntries> weak = pending;
    auto reader = [weak](
                      std::string_view text,
                      std::string_view address) -> engine::Result<std::shared_ptr<StoryDataInfo>> {
        auto read = ReadStoryInfo(text, address);
        if (!read.Ok()) {
            return read;
        }
        if (auto entries = weak.lock()) {
            const auto& id = read.Value()->storyID;
            // The identifiers belong to this request alone, so a retry does not collide with those
            // of an earlier attempt. If two files carry the same storyID, the one read second
            // fails and its error names the first.
            auto [it, added] = entries->seen.emplace(id, std::string(address));
            if (!added) {
                return engine::Error{std::string(address) + ": storyID: \"" + id +
                                     "\" is already the identifier of " + it->second};
            }
        }
        return read;
    };
    for (auto& reference : storyInfosAsset) {
        pending->loads.push_back(
            std::make_shared<AssetLoad<StoryDataInfo>>(reference.LoadAsync(loader), reader));
    }
    // Without a running engine no routine is started, and the loads are then for the caller to
    // drive. Life ties the routine to the pending request.
    if (auto* engine = engine::Engine::CurrentOrNull()) {
        engine->Routines().Start(WaitForEntries(pending->loads), pending->Life());
    }
    _pending = pending;
    return pending->loads;
}

void StoriesCollectList::ReleaseAssets() {
    for (auto& reference : storyInfosAsset) {
        reference.ReleaseAsset();
    }
    // Entries that have already been taken over stay in StoryInfos; only an unsettled request is
    // forgotten.
    _pending.reset();
}

engine::Result<std::shared_ptr<StoriesCollectList>> ReadStoriesCollectList(
    std::string_view text, std::string_view address) {
    using Need = ContentReader::Need;
    ContentReader reader(address);
    nlohmann::json json;
    std::string language;
    // Points into `json`, which must therefore stay in scope until the loop below has finished.
    const nlohmann::json* stories = nullptr;
    if (!reader.Parse(text, json) || !reader.CheckFormat(json, 1) ||
        !reader.CheckMembers(json, "", {"format", "language", "stories"}) ||
        !reader.Text(json, "", "language", language, Need::Required) ||
        !reader.Array(json, "", "stories", stories, Need::Required)) {
        return engine::Error{reader.Error()};
    }
    if (language != "EN" && language != "RU") {
        reader.Fail("language", "\"" + language + "\" is not EN or RU");
        return engine::Error{reader.Error()};
    }
    if (stories->empty()) {
        reader.Fail("stories", "a catalogue needs at least one story");
        return engine::Error{reader.Error()};
    }
    std::vector<std::string> addresses;
    std::set<std::string> listed;
    for (size_t i = 0; i < stories->size(); ++i) {
        std::string story;
        auto where = ContentReader::Place("", "stories", i);
        if (!reader.AddressValue((*stories)[i], where, story)) {
            return engine::Error{reader.Error()};
        }
        // The set takes a copy, which leaves `story` intact for the message and for the move into
        // the list.
        if (!listed.insert(story).second) {
            reader.Fail(where, "\"" + story + "\" is listed twice");
            return engine::Error{reader.Error()};
        }
        addresses.push_back(std::move(story));
    }
    return std::make_shared<StoriesCollectList>(std::move(addresses));
}

std::shared_ptr<AssetLoad<StoriesCollectList>> LoadStoriesCollectList(
    engine::AssetReference& reference, engine::AssetLoader& loader) {
    return std::make_shared<AssetLoad<StoriesCollectList>>(reference.LoadAsync(loader),
                                                           &ReadStoriesCollectList);
}

}  // namespace talebound
