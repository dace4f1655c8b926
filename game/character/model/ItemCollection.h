#pragma once

#include <string>
#include <vector>

#include "game/character/model/CharacterSkinSetting.h"
#include "game/character/model/ItemInfo.h"

namespace talebound {

// A story's skins and items, as its designers made them. Loaded once with the story and shared
// read-only; the pointers it hands out stay valid as long as the collection.
class ItemCollection {
public:
    ItemCollection() = default;
    ItemCollection(std::vector<CharacterSkinSetting> skins, std::vector<ItemInfo> items);
    ItemCollection(const ItemCollection&) = delete;
    ItemCollection& operator=(const ItemCollection&) = delete;

    const std::vector<CharacterSkinSetting>& CharacterSkins() const { return characterSkins; }
    const std::vector<ItemInfo>& CollectionSnapshot() const { return items; }

    // Every skin, then every item, each in collection order; an item equal to one listed before
    // is listed once.
    const std::vector<const ISelectableInfo*>& AllItems() const { return _all; }
    // The entries of AllItems whose identifier is among `ids`, in AllItems order. The order of
    // `ids`, repeats and identifiers that match nothing make no difference.
    std::vector<const ISelectableInfo*> GetItemsByID(const std::vector<std::string>& ids) const;
    std::vector<const ISelectableInfo*> GetItemsByType(SelectableItemType type) const;

private:
    std::vector<CharacterSkinSetting> characterSkins;
    std::vector<ItemInfo> items;
    std::vector<const ISelectableInfo*> _all;
};

}  // namespace talebound
