#include "game/character/screens/ItemCardStrip.h"

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/PrefabLoader.h"
#include "game/character/model/CharacterSkinSetting.h"
#include "game/character/model/ItemInfo.h"

namespace talebound {

std::string CardPictureOf(const ISelectableInfo& entry) {
    if (const auto* item = dynamic_cast<const ItemInfo*>(&entry)) {
        return item->Sprite();
    }
    if (const auto* skin = dynamic_cast<const CharacterSkinSetting*>(&entry)) {
        bool hideItems = false;
        bool hideHair = false;
        return skin->GetSkin(EmotionType::Normal, hideItems, hideHair);
    }
    return {};
}

void ItemCard::Set(const ISelectableInfo& entry, bool owned) {
    _entry = &entry;
    if (auto* image = picture.Get()) {
        image->sprite = CardPictureOf(entry);
    }
    if (auto* name = nameText.Get()) {
        name->SetText(entry.GetName());
    }
    const auto* item = dynamic_cast<const ItemInfo*>(&entry);
    int price = item != nullptr ? item->Price() : 0;
    bool priced = price > 0 && !owned;
    if (engine::Node* pill = pricePill.Get()) {
        pill->SetActive(priced);
    }
    if (auto* text = priceText.Get()) {
        text->SetText(std::to_string(price));
    }
    if (engine::Node* mark = ownedMark.Get()) {
        mark->SetActive(!priced);
    }
    SetSelected(false);
}

void ItemCard::SetSelected(bool selected) {
    _selected = selected;
    if (auto* image = frame.Get()) {
        image->color = selected ? selectedColor : idleColor;
    }
}

void ItemCardStrip::Show(const std::vector<const ISelectableInfo*>& entries,
                         const std::function<bool(const ISelectableInfo&)>& owned) {
    Clear();
    engine::Node* parent = content.Get();
    if (parent == nullptr) {
        return;
    }
    auto& prefabs = engine::ui::PrefabLoader::Of(GetEngine());
    for (const ISelectableInfo* entry : entries) {
        if (entry == nullptr) {
            continue;
        }
        auto made = prefabs.Instantiate(cardPrefab, *parent);
        ItemCard* card = made ? (*made)->GetComponent<ItemCard>() : nullptr;
        if (card == nullptr) {
            engine::Log::Error(fmt::format("[ItemCardStrip] no card from {}: {}", cardPrefab,
                                           made ? "no ItemCard" : made.Message()));
            return;
        }
        (*made)->SetName("Card_" + entry->GetID());
        card->Set(*entry, owned && owned(*entry));
        if (auto* button = card->button.Get()) {
            _taps.push_back(button->OnClick.Subscribe([this, entry] { OnPick.Raise(entry); }));
        }
        _cards.emplace_back(card);
    }
}

void ItemCardStrip::Select(const ISelectableInfo* entry) {
    for (auto& card : _cards) {
        if (card) {
            card->SetSelected(entry != nullptr && card->Entry() != nullptr &&
                              card->Entry()->GetID() == entry->GetID());
        }
    }
}

void ItemCardStrip::Clear() {
    _taps.clear();
    for (auto& card : _cards) {
        if (card) {
            GetEngine().Destroy(card->GetNode());
        }
    }
    _cards.clear();
}

void ItemCardStrip::OnDestroy() {
    _taps.clear();
    _cards.clear();
}

}  // namespace talebound
