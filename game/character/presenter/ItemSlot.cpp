#include "game/character/presenter/ItemSlot.h"

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace talebound {

void ItemSlot::Init(const std::string& emptySprite) {
    _emptySprite = emptySprite;
    Show();
}

void ItemSlot::SetVisible(bool visible) {
    _visible = visible;
    Show();
}

void ItemSlot::SetItem(const ItemInfo& item) {
    if (item.Type() != type) {
        engine::Log::Error(fmt::format("НЕПОДХОДЯЩИЙ ТИП - {} (нужно {})",
                                       ItemTypeName(item.Type()), ItemTypeName(type)));
        return;
    }
    itemInfo = item;
    if (auto* picture = image.Get()) {
        picture->sprite = itemInfo.Sprite();
        picture->color.a = picture->sprite.empty() ? 0.0f : 1.0f;
    }
}

void ItemSlot::Show() {
    auto* picture = image.Get();
    if (picture == nullptr) {
        return;
    }
    picture->sprite = _visible ? itemInfo.Sprite() : _emptySprite;
    // An image without a picture would draw a plain rectangle: a layer with nothing on it shows
    // nothing.
    picture->color.a = picture->sprite.empty() ? 0.0f : 1.0f;
}

}  // namespace talebound
