#pragma once

#include <string>

#include "game/character/model/ItemType.h"

namespace talebound {

// Anything that can be chosen for the heroine: a skin or an item.
class ISelectableInfo {
public:
    virtual ~ISelectableInfo() = default;
    // The text shown to the player while browsing.
    virtual std::string GetName() const = 0;
    // The identifier the story's progress stores it under.
    virtual std::string GetID() const = 0;
    // Whether the entry is complete enough to be shown.
    virtual bool GetIsCreated() const = 0;
    virtual SelectableItemType GetItemType() const = 0;
};

}  // namespace talebound
