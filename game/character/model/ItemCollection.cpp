/*
 * Takes over the skins and items and builds one list of pointers to them in the constructor. Both
 * lookups filter that list, so they keep its order and skip repeated items. The pointers refer to
 * elements of the two member vectors, which must not be resized or reordered afterwards.
 */
#include "game/character/model/ItemCollection.h"

#include <algorithm>
#include <unordered_set>

namespace talebound {

ItemCollection::ItemCollection(std::vector<CharacterSkinSetting> skins,
                               std::vector<ItemInfo> itemList)
    : characterSkins(std::move(skins)), items(std::move(itemList)) {
    _all.reserve(characterSkins.size() + items.size());
    for (const auto& skin : characterSkins) {
        _all.push_back(&skin);
    }
    // Skins are never equal to items, and the reader refuses two different skins of one
    // identifier, so only items can repeat.
    for (size_t i = 0; i < items.size(); ++i) {
        // Looks only at earlier items, so the first of several equal ones is kept.
        bool listed = std::any_of(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(i),
                                  [&](const ItemInfo& before) { return before == items[i]; });
        if (!listed) {
            _all.push_back(&items[i]);
        }
    }
}

std::vector<const ISelectableInfo*> ItemCollection::GetItemsByID(
    const std::vector<std::string>& ids) const {
    std::unordered_set<std::string> wanted(ids.begin(), ids.end());
    std::vector<const ISelectableInfo*> found;
    for (const auto* entry : _all) {
        if (wanted.count(entry->GetID()) > 0) {
            // The search goes on after a match, so entries sharing an identifier are all returned.
            found.push_back(entry);
        }
    }
    return found;
}

std::vector<const ISelectableInfo*> ItemCollection::GetItemsByType(SelectableItemType type) const {
    std::vector<const ISelectableInfo*> found;
    for (const auto* entry : _all) {
        if (entry->GetItemType() == type) {
            found.push_back(entry);
        }
    }
    return found;
}

}  // namespace talebound
