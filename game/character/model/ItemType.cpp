/*
 * Names both enums from one table indexed by enum number, so the table's order must follow the
 * enum values.
 */
#include "game/character/model/ItemType.h"

#include <array>

namespace talebound {

namespace {
constexpr std::array<std::string_view, 4> SelectableNames{"Makeup", "Dress", "Hair", "Skin"};
}

std::string_view ItemTypeName(ItemType type) {
    return SelectableNames.at(static_cast<size_t>(type));
}

// Stops before index 3, so "Skin" gives nullopt. The match is exact, case included.
std::optional<ItemType> ItemTypeFromName(std::string_view name) {
    for (int i = 0; i < 3; ++i) {
        if (SelectableNames[static_cast<size_t>(i)] == name) {
            return static_cast<ItemType>(i);
        }
    }
    return std::nullopt;
}

std::string_view SelectableItemTypeName(SelectableItemType type) {
    return SelectableNames.at(static_cast<size_t>(type));
}

}  // namespace talebound
