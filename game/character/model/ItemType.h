#pragma once

#include <optional>
#include <string_view>

namespace talebound {

// The layers an item is drawn on, over the heroine's skin.
enum class ItemType { Makeup = 0, Dress = 1, Hair = 2 };

// Anything that can be chosen for the heroine. The first three carry the numbers of ItemType.
enum class SelectableItemType { Makeup = 0, Dress = 1, Hair = 2, Skin = 3 };

// "Makeup", "Dress", "Hair".
std::string_view ItemTypeName(ItemType type);
std::optional<ItemType> ItemTypeFromName(std::string_view name);
// "Makeup", "Dress", "Hair", "Skin".
std::string_view SelectableItemTypeName(SelectableItemType type);

inline SelectableItemType ToSelectableItemType(ItemType type) {
    return static_cast<SelectableItemType>(static_cast<int>(type));
}

}  // namespace talebound
