#include "game/character/screens/ItemCardStrip.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/LayoutGroup.h"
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

namespace {

// The part of the heroine's 850×1700 picture a makeup card shows: her face, in the card
// window's proportions. Every skin and item layer shares that picture's frame.
constexpr float PictureWidth = 850, PictureHeight = 1700;
constexpr float FaceLeft = 275, FaceRight = 575, FaceTop = 262, FaceBottom = 547;

// Anchors the whole picture so that only the face shows through the window (y counts up from
// the window's bottom, as anchors do), or over the whole window.
void Frame(engine::Node& node, bool onTheFace) {
    engine::RectTransform& rect = node.Rect();
    if (onTheFace) {
        float width = FaceRight - FaceLeft, height = FaceBottom - FaceTop;
        rect.anchorMin = {-FaceLeft / width, (FaceBottom - PictureHeight) / height};
        rect.anchorMax = {(PictureWidth - FaceLeft) / width, FaceBottom / height};
    } else {
        rect.anchorMin = {0, 0};
        rect.anchorMax = {1, 1};
    }
    rect.SetOffsets({0, 0}, {0, 0});
}

// A long name is set smaller, down to a size still read on a card, and past that it is cut short
// with an ellipsis (the screen's title above the cards names the shown entry in full), so that it
// stays inside the card instead of running over its edges. The name box spans the card less its
// margins.
void FitOnOneLine(engine::ui::Text& name, const engine::Node& card) {
    constexpr float SmallestSize = 15;
    float room = card.Rect().sizeDelta.x + name.GetNode().Rect().sizeDelta.x;
    float needed = name.PreferredWidth();
    if (room <= 0 || needed <= room) {
        return;
    }
    name.style.size = std::max(SmallestSize, std::floor(name.style.size * room / needed));
    std::string text = name.GetText();
    while (!text.empty() && name.PreferredWidth() > room) {
        // One code point off the end, and the spaces before it.
        std::size_t cut = text.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        text.erase(cut);
        while (!text.empty() && text.back() == ' ') {
            text.pop_back();
        }
        name.SetText(text + "…");
    }
}

}  // namespace

void ItemCard::Set(const ISelectableInfo& entry, bool owned, const std::string& facePicture) {
    _entry = &entry;
    const auto* item = dynamic_cast<const ItemInfo*>(&entry);
    // A makeup is a few strokes on a face: shown whole, at the size of a card, they are dots.
    bool onTheFace = item != nullptr && item->Type() == ItemType::Makeup;
    if (auto* image = picture.Get()) {
        image->sprite = CardPictureOf(entry);
        Frame(image->GetNode(), onTheFace);
    }
    if (auto* image = face.Get()) {
        image->sprite = facePicture;
        Frame(image->GetNode(), onTheFace);
        image->GetNode().SetActive(onTheFace && !facePicture.empty());
    }
    if (auto* name = nameText.Get()) {
        name->SetText(entry.GetName());
        FitOnOneLine(*name, GetNode());
    }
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
        card->Set(*entry, owned && owned(*entry), facePicture);
        if (auto* button = card->button.Get()) {
            _taps.push_back(button->OnClick.Subscribe([this, entry] { OnPick.Raise(entry); }));
        }
        _cards.emplace_back(card);
    }
    FitRow();
}

// The row is as wide as the strip, so that a few cards sit centred in it, or as wide as its
// cards need, and then it scrolls; a new set of cards starts at the first.
void ItemCardStrip::FitRow() {
    engine::Node* row = content.Get();
    auto* group = row != nullptr ? row->GetComponent<engine::ui::HorizontalLayoutGroup>() : nullptr;
    if (group == nullptr || row->Parent() != &GetNode()) {
        return;
    }
    // Counted from the new cards: the old ones are still children until the frame ends.
    float needed = group->padding.left + group->padding.right;
    for (size_t i = 0; i < _cards.size(); ++i) {
        needed += _cards[i]->GetNode().Rect().sizeDelta.x + (i > 0 ? group->spacing : 0);
    }
    engine::RectTransform& rect = row->Rect();
    rect.sizeDelta.x = std::max(engine::ui::LocalSize(GetNode()).x, needed);
    rect.anchoredPosition.x = 0;
}

void ItemCardStrip::Select(const ISelectableInfo* entry) {
    for (size_t i = 0; i < _cards.size(); ++i) {
        ItemCard* card = _cards[i].Get();
        if (card == nullptr) {
            continue;
        }
        bool selected = entry != nullptr && card->Entry() != nullptr &&
                        card->Entry()->GetID() == entry->GetID();
        card->SetSelected(selected);
        if (selected) {
            Reveal(i);
        }
    }
}

// Scrolls the row as little as shows the whole of the card (an arrow may step to one out of
// view).
void ItemCardStrip::Reveal(size_t index) {
    engine::Node* row = content.Get();
    auto* group = row != nullptr ? row->GetComponent<engine::ui::HorizontalLayoutGroup>() : nullptr;
    if (group == nullptr || row->Parent() != &GetNode() || index >= _cards.size() ||
        !_cards[index]) {
        return;
    }
    float view = engine::ui::LocalSize(GetNode()).x;
    engine::RectTransform& rect = row->Rect();
    if (rect.sizeDelta.x <= view) {
        return;
    }
    float width = _cards[index]->GetNode().Rect().sizeDelta.x;
    float left = group->padding.left + static_cast<float>(index) * (width + group->spacing);
    float x = rect.anchoredPosition.x;
    if (left + x < 0) {
        x = -left;
    } else if (left + width + x > view) {
        x = view - left - width;
    }
    rect.anchoredPosition.x = std::clamp(x, view - rect.sizeDelta.x, 0.0f);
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
