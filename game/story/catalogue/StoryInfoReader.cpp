/*
 * Reads a story info file into a StoryDataInfo, or gives one error for the first rule the file
 * breaks. ReadStoryInfo runs its checks as one chain in which each step needs the success of those
 * before it, and hands the lists to the helpers above it. The helpers share the reader, which
 * keeps the message of the failure, and append to the entry directly. A failed read drops the
 * half-filled entry, so callers do not see partial data.
 */
#include "game/story/catalogue/StoryInfoReader.h"

#include "game/character/model/ContentReader.h"

namespace talebound {

namespace {

using Json = nlohmann::json;
using Need = ContentReader::Need;
using Reader = ContentReader;

// Safe as a preference key part and as a cloud path segment.
bool IsStoryId(const std::string& id) {
    // An identifier of 64 characters passes and one of 65 does not.
    if (id.empty() || id.size() > 64) {
        return false;
    }
    for (char c : id) {
        // Compares against ASCII ranges instead of using the locale's character classes, so
        // accented letters, spaces, dots and slashes are refused.
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '_' || c == '-';
        if (!plain) {
            return false;
        }
    }
    return true;
}

// An unknown name or a repeated group fails the whole file. An empty list passes here, which
// leaves the story in no group.
bool ReadGroups(Reader& reader, const Json& json, std::vector<StoryGroup>& out) {
    std::vector<std::string> names;
    if (!reader.TextList(json, "", "mainMenuGroups", names, Need::Required)) {
        return false;
    }
    for (size_t i = 0; i < names.size(); ++i) {
        auto group = StoryGroupFromName(names[i]);
        auto where = Reader::Place("", "mainMenuGroups", i);
        if (!group) {
            return reader.Fail(where, "\"" + names[i] +
                                          "\" is not a menu group (Ongoing, Fantasy, Spicy, "
                                          "BonusChapters or Completed)");
        }
        // `out` holds the groups accepted so far, so for Fantasy, Spicy, Fantasy the error points
        // at index 2, the repeat.
        for (auto before : out) {
            if (before == *group) {
                return reader.Fail(where, "\"" + names[i] + "\" is listed twice");
            }
        }
        out.push_back(*group);
    }
    return true;
}

// Unlike the menu groups, the same picture may be listed more than once; only an empty list or a
// bad address is refused.
bool ReadAddressList(Reader& reader, const Json& json, std::string_view name,
                     std::vector<std::string>& out) {
    const Json* list = nullptr;
    if (!reader.Array(json, "", name, list, Need::Required)) {
        return false;
    }
    if (list->empty()) {
        return reader.Fail(std::string(name), "needs at least one picture");
    }
    for (size_t i = 0; i < list->size(); ++i) {
        std::string address;
        if (!reader.AddressValue((*list)[i], Reader::Place("", name, i), address)) {
            return false;
        }
        out.push_back(std::move(address));
    }
    return true;
}

// Refuses an empty season list and an empty season. StoryDataInfo relies on both:
// CurrentSeriesInfo indexes a season and a series without checking that they exist.
bool ReadSeasons(Reader& reader, const Json& json, std::vector<Season>& out) {
    const Json* seasons = nullptr;
    if (!reader.Array(json, "", "seasons", seasons, Need::Required)) {
        return false;
    }
    if (seasons->empty()) {
        return reader.Fail("seasons", "a story needs at least one season");
    }
    for (size_t i = 0; i < seasons->size(); ++i) {
        const Json& seasonJson = (*seasons)[i];
        auto where = Reader::Place("", "seasons", i);
        // The type is checked before the members are, so a number or a string in the list gets its
        // own message.
        if (!seasonJson.is_object()) {
            return reader.Fail(where, "must be an object");
        }
        const Json* series = nullptr;
        if (!reader.CheckMembers(seasonJson, where, {"seriesInfo"}) ||
            !reader.Array(seasonJson, where, "seriesInfo", series, Need::Required)) {
            return false;
        }
        if (series->empty()) {
            return reader.Fail(Reader::Place(where, "seriesInfo"),
                               "a season needs at least one series");
        }
        // The season is filled locally and appended only when all its series have been read, so
        // `out` holds complete seasons only.
        Season season;
        for (size_t j = 0; j < series->size(); ++j) {
            const Json& seriesJson = (*series)[j];
            // Builds on the season's own place, so an error names both the season and the series
            // within it.
            auto seriesWhere = Reader::Place(where, "seriesInfo", j);
            if (!seriesJson.is_object()) {
                return reader.Fail(seriesWhere, "must be an object");
            }
            std::string name;
            std::string chapter;
            if (!reader.CheckMembers(seriesJson, seriesWhere,
                                     {"chapterName", "storyPrefabAsset"}) ||
                !reader.Text(seriesJson, seriesWhere, "chapterName", name, Need::Required, true) ||
                !reader.Address(seriesJson, seriesWhere, "storyPrefabAsset", chapter,
                                Need::Required)) {
                return false;
            }
            season.seriesInfo.emplace_back(std::move(name), std::move(chapter));
        }
        out.push_back(std::move(season));
    }
    return true;
}

}  // namespace

engine::Result<std::shared_ptr<StoryDataInfo>> ReadStoryInfo(std::string_view text,
                                                             std::string_view address) {
    Reader reader(address);
    Json json;
    auto info = std::make_shared<StoryDataInfo>();
    info->sourceAddress = std::string(address);
    std::string items;
    // The chain stops at the first failure, which keeps later steps from looking for members in
    // text that did not parse or has another format.
    bool ok = reader.Parse(text, json) && reader.CheckFormat(json, 1) &&
              reader.CheckMembers(
                  json, "",
                  {"format", "storyName", "storyID", "tags", "mainMenuGroups", "decription",
                   "header", "image", "background", "loadingBackgrounds", "changeInterval",
                   "fadeTime", "endScreenBackground", "seasons", "itemsAsset", "isNew"}) &&
              reader.Text(json, "", "storyName", info->storyName, Need::Required, true) &&
              reader.Text(json, "", "storyID", info->storyID, Need::Required);
    // Runs only after the text was read, so the message can quote the identifier. Fail's result
    // becomes `ok`, which skips the rest.
    if (ok && !IsStoryId(info->storyID)) {
        ok = reader.Fail("storyID", "\"" + info->storyID +
                                        "\" must be 1 to 64 characters of A-Z, a-z, 0-9, _ and -");
    }
    ok = ok && reader.TextList(json, "", "tags", info->tags, Need::Optional) &&
         ReadGroups(reader, json, info->mainMenuGroups) &&
         reader.Text(json, "", "decription", info->decription, Need::Required) &&
         reader.Address(json, "", "header", info->header, Need::Required) &&
         reader.Address(json, "", "image", info->image, Need::Required) &&
         reader.Address(json, "", "background", info->background, Need::Required) &&
         ReadAddressList(reader, json, "loadingBackgrounds", info->loadingBackgrounds) &&
         reader.Number(json, "", "changeInterval", info->changeInterval, Need::Optional) &&
         reader.Number(json, "", "fadeTime", info->fadeTime, Need::Optional) &&
         reader.Address(json, "", "endScreenBackground", info->endScreenBackground,
                        Need::Required) &&
         ReadSeasons(reader, json, info->seasons) &&
         reader.Address(json, "", "itemsAsset", items, Need::Required) &&
         reader.Bool(json, "", "isNew", info->isNew, Need::Optional);
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // too. A file without the field keeps the default of 1 and passes.
    if (ok && !(info->changeInterval > 0)) {
        ok = reader.Fail("changeInterval", "must be more than 0 seconds");
    }
    // Zero is allowed here, unlike for the interval: a fade may be instant, but pictures cannot
    // change every 0 seconds.
    if (ok && !(info->fadeTime >= 0)) {
        ok = reader.Fail("fadeTime", "must be 0 seconds or more");
    }
    if (!ok) {
        return engine::Error{reader.Error()};
    }
    // The items address is read into a local first, so the reference is created only for an entry
    // that passed every check.
    info->itemsAsset = engine::AssetReference(items);
    return info;
}

}  // namespace talebound
