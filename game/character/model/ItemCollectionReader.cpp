/*
 * Turns the text of an item collection file into a shared, read-only ItemCollection, or into an
 * error naming the file and the place. The top-level function checks the document's outline, then
 * reads skins and items one at a time through helpers that each fill one record. All of them share
 * one ContentReader, so the first failure ends the reading and its text becomes the result. Rules
 * spanning several entries, such as unique skin identifiers, are checked in the top-level loops.
 */
#include "game/character/model/ItemCollectionReader.h"

#include <set>
#include <utility>

#include "game/character/model/ContentReader.h"

namespace talebound {

namespace {

using Json = nlohmann::json;
using Need = ContentReader::Need;

// Stored progress joins identifiers with these.
bool IsIdentifier(const std::string& id) {
    // An empty identifier passes as well, since nothing is found in it.
    return id.find_first_of("\t:,") == std::string::npos;
}

// On failure `out` may already be partly filled; the callers then give up without using it. The
// same holds for the skin and item helpers below.
bool ReadEmotion(ContentReader& reader, const Json& json, const std::string& where,
                 CharacterEmotion& out) {
    if (!json.is_object()) {
        return reader.Fail(where, "must be an object");
    }
    std::string kind;
    // Unknown members are refused before any value is read, so a misspelt "hideHair" is reported
    // instead of leaving the flag at false.
    if (!reader.CheckMembers(json, where,
                             {"emotion", "emotionID", "sprite", "hideItems", "hideHair"}) ||
        !reader.Text(json, where, "emotion", kind, Need::Required)) {
        return false;
    }
    auto emotion = EmotionTypeFromName(kind);
    if (!emotion) {
        return reader.Fail(ContentReader::Place(where, "emotion"),
                           "\"" + kind +
                               "\" is not an emotion (Normal, Sad, Smile, Confused, Disgruntled, "
                               "Eyes, Surprised, Young or Custom)");
    }
    out.emotion = *emotion;
    // Absent optional members keep the defaults of CharacterEmotion. The final true lets "sprite"
    // be an empty text: such an entry is accepted but has no picture, so a lookup that finds it
    // falls back to the skin's first entry.
    if (!reader.Text(json, where, "emotionID", out.emotionID, Need::Optional) ||
        !reader.Address(json, where, "sprite", out.sprite, Need::Optional, true) ||
        !reader.Bool(json, where, "hideItems", out.hideItems, Need::Optional) ||
        !reader.Bool(json, where, "hideHair", out.hideHair, Need::Optional)) {
        return false;
    }
    // Covers both an absent and an empty identifier. Other kinds may carry one too, and it is
    // kept.
    if (out.emotion == EmotionType::Custom && out.emotionID.empty()) {
        return reader.Fail(ContentReader::Place(where, "emotionID"),
                           "a Custom emotion needs the identifier chapters name it by");
    }
    return true;
}

bool ReadSkin(ContentReader& reader, const Json& json, const std::string& where,
              CharacterSkinSetting& out) {
    if (!json.is_object()) {
        return reader.Fail(where, "must be an object");
    }
    const Json* emotions = nullptr;
    if (!reader.CheckMembers(json, where, {"skinName", "skinID", "emotions"}) ||
        !reader.Text(json, where, "skinName", out.skinName, Need::Required) ||
        !reader.Text(json, where, "skinID", out.skinID, Need::Required) ||
        !reader.Array(json, where, "emotions", emotions, Need::Required)) {
        return false;
    }
    if (!IsIdentifier(out.skinID)) {
        return reader.Fail(ContentReader::Place(where, "skinID"),
                           "may not contain a TAB, ':' or ','");
    }
    // An empty list is accepted and gives a skin whose GetIsCreated is false.
    for (size_t i = 0; i < emotions->size(); ++i) {
        CharacterEmotion emotion;
        if (!ReadEmotion(reader, (*emotions)[i], ContentReader::Place(where, "emotions", i),
                         emotion)) {
            return false;
        }
        // File order must be kept: lookups take the first match, and the first entry is the
        // fallback.
        out.emotions.push_back(std::move(emotion));
    }
    return true;
}

bool ReadItem(ContentReader& reader, const Json& json, const std::string& where, ItemInfo& out) {
    if (!json.is_object()) {
        return reader.Fail(where, "must be an object");
    }
    std::string type;
    if (!reader.CheckMembers(json, where,
                             {"itemName", "itemType", "itemID", "itemPrice", "itemSprite"}) ||
        !reader.Text(json, where, "itemName", out.itemName, Need::Required) ||
        !reader.Text(json, where, "itemType", type, Need::Required)) {
        return false;
    }
    auto itemType = ItemTypeFromName(type);
    if (!itemType) {
        return reader.Fail(ContentReader::Place(where, "itemType"),
                           "\"" + type + "\" is not an item type (Makeup, Dress or Hair)");
    }
    out.itemType = *itemType;
    // "itemPrice" and "itemSprite" may be missing, in which case the fields keep the values
    // ItemInfo starts with.
    if (!reader.Text(json, where, "itemID", out.itemID, Need::Required) ||
        !reader.Integer(json, where, "itemPrice", out.itemPrice, Need::Optional) ||
        !reader.Address(json, where, "itemSprite", out.itemSprite, Need::Optional, true)) {
        return false;
    }
    if (!IsIdentifier(out.itemID)) {
        return reader.Fail(ContentReader::Place(where, "itemID"),
                           "may not contain a TAB, ':' or ','");
    }
    return true;
}

}  // namespace

engine::Result<std::shared_ptr<const ItemCollection>> ReadItemCollection(
    std::string_view text, std::string_view sourceName) {
    ContentReader reader(sourceName);
    Json json;
    const Json* skins = nullptr;
    const Json* items = nullptr;
    // The version is checked before the member names, so a file of another format is reported as
    // such and not as having an unknown member.
    if (!reader.Parse(text, json) || !reader.CheckFormat(json, 1) ||
        !reader.CheckMembers(json, "", {"format", "characterSkins", "items"}) ||
        !reader.Array(json, "", "characterSkins", skins, Need::Required) ||
        !reader.Array(json, "", "items", items, Need::Required)) {
        return engine::Error{reader.Error()};
    }
    // A loaded collection therefore has at least one skin, though that skin may have no pictures.
    // The item list, by contrast, may be empty.
    if (skins->empty()) {
        return engine::Error{reader.Source() + ": characterSkins: the heroine needs a skin"};
    }
    std::vector<CharacterSkinSetting> skinList;
    std::set<std::string> skinIds;
    for (size_t i = 0; i < skins->size(); ++i) {
        CharacterSkinSetting skin;
        auto where = ContentReader::Place("", "characterSkins", i);
        if (!ReadSkin(reader, (*skins)[i], where, skin)) {
            return engine::Error{reader.Error()};
        }
        // insert reports false when the identifier is already in the set. Empty identifiers count
        // as well, so at most one skin can have one.
        if (!skinIds.insert(skin.skinID).second) {
            reader.Fail(ContentReader::Place(where, "skinID"),
                        "\"" + skin.skinID + "\" is the identifier of an earlier skin");
            return engine::Error{reader.Error()};
        }
        skinList.push_back(std::move(skin));
    }
    std::vector<ItemInfo> itemList;
    for (size_t i = 0; i < items->size(); ++i) {
        ItemInfo item;
        auto where = ContentReader::Place("", "items", i);
        if (!ReadItem(reader, (*items)[i], where, item)) {
            return engine::Error{reader.Error()};
        }
        for (const auto& before : itemList) {
            // Two items may share an identifier only if they compare equal; the repeat stays in
            // the item list and is left out of AllItems by the collection. An item with an empty
            // itemID skips the test, so several different ones can coexist.
            if (!item.itemID.empty() && before.GetID() == item.GetID() && !(before == item)) {
                reader.Fail(ContentReader::Place(where, "itemID"),
                            "\"" + item.GetID() + "\" is the identifier of another item");
                return engine::Error{reader.Error()};
            }
        }
        itemList.push_back(std::move(item));
    }
    // Built in place because ItemCollection cannot be copied, and converted to a pointer to const
    // so that holders can only read it.
    return std::shared_ptr<const ItemCollection>(
        std::make_shared<ItemCollection>(std::move(skinList), std::move(itemList)));
}

}  // namespace talebound
