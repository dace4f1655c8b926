#pragma once

#include <string>

#include "game/character/model/ISelectableInfo.h"
#include "game/character/model/ItemType.h"

namespace talebound {

// One item of a story's collection: a picture drawn on one of the heroine's layers. A small value,
// copied freely; two copies of one entry are equal whatever their prices.
class ItemInfo final : public ISelectableInfo {
public:
    ItemInfo() = default;
    ItemInfo(std::string name, ItemType type, std::string id, int price, std::string sprite)
        : itemName(std::move(name)),
          itemType(type),
          itemID(std::move(id)),
          itemPrice(price),
          itemSprite(std::move(sprite)) {}

    // What an item slot holds before anything is put on it: "None", Makeup, no identifier.
    static ItemInfo Empty();

    std::string itemName;
    ItemType itemType = ItemType::Makeup;
    std::string itemID;
    // In diamonds; 0 or less is free.
    int itemPrice = 0;
    // The picture's address under the content root; empty for none.
    std::string itemSprite;

    ItemType Type() const { return itemType; }
    int Price() const { return itemPrice; }
    const std::string& Sprite() const { return itemSprite; }

    std::string GetName() const override { return itemName; }
    // "item_{type name}_{itemID}", as item_Dress_12.
    std::string GetID() const override;
    // A sprite and an identifier: the empty item is never created.
    bool GetIsCreated() const override;
    SelectableItemType GetItemType() const override { return ToSelectableItemType(itemType); }

    // Type, name, identifier and sprite; the price takes no part.
    friend bool operator==(const ItemInfo& a, const ItemInfo& b);
};

}  // namespace talebound
