#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "game/character/model/ItemInfo.h"

namespace talebound {

// One item layer of the heroine (makeup, dress or hair): shows the item it holds, or the empty
// picture while hidden.
class ItemSlot : public engine::Component {
public:
    // Configured.
    engine::Handle<engine::ui::Image> image;
    ItemType type = ItemType::Makeup;

    ItemInfo itemInfo = ItemInfo::Empty();
    ItemType SlotType() const { return type; }
    const ItemInfo& GetItemInfo() const { return itemInfo; }

    void Init(const std::string& emptySprite);
    void SetVisible(bool visible);
    // Keeps an item of the slot's type and shows it at once; any other type is an error.
    void SetItem(const ItemInfo& item);
    bool IsVisible() const { return _visible; }

private:
    void Show();

    std::string _emptySprite;
    bool _visible = true;
};

}  // namespace talebound
