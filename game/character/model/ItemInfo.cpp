/*
 * Composes an item's identifier from its type name and itemID, so one itemID used under two types
 * gives two identifiers. Equality compares the fields themselves.
 */
#include "game/character/model/ItemInfo.h"

namespace talebound {

ItemInfo ItemInfo::Empty() {
    return ItemInfo("None", ItemType::Makeup, "", 0, "");
}

std::string ItemInfo::GetID() const {
    std::string id = "item_";
    id += ItemTypeName(itemType);
    id += '_';
    id += itemID;
    return id;
}

bool ItemInfo::GetIsCreated() const {
    return !itemSprite.empty() && !itemID.empty();
}

bool operator==(const ItemInfo& a, const ItemInfo& b) {
    return a.itemType == b.itemType && a.itemName == b.itemName && a.itemID == b.itemID &&
           a.itemSprite == b.itemSprite;
}

}  // namespace talebound
