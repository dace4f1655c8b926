#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/character/model/ISelectableInfo.h"

namespace talebound {

// One card of the strip under the heroine on the item screens: the entry's picture and name, and
// its price in a pill, or a check mark when the player already has it.
class ItemCard : public engine::Component {
public:
    // Configured.
    engine::Handle<engine::ui::Button> button;
    engine::Handle<engine::ui::Image> frame;
    engine::Handle<engine::ui::Image> picture;
    engine::Handle<engine::ui::Image> face;  // under a makeup's picture; optional
    engine::Handle<engine::ui::Text> nameText;
    engine::Handle<engine::Node> pricePill;
    engine::Handle<engine::ui::Text> priceText;
    engine::Handle<engine::Node> ownedMark;
    engine::Color selectedColor{0.545f, 0.361f, 0.965f, 1};
    engine::Color idleColor{0.184f, 0.153f, 0.278f, 1};

    // `facePicture` is the heroine's face under a makeup's picture (none: the makeup alone).
    void Set(const ISelectableInfo& entry, bool owned, const std::string& facePicture = {});
    void SetSelected(bool selected);
    const ISelectableInfo* Entry() const { return _entry; }
    bool IsSelected() const { return _selected; }

private:
    const ISelectableInfo* _entry = nullptr;
    bool _selected = false;
};

// The horizontal strip of cards under the heroine: one card per entry the screen browses, the one
// shown marked. Tapping a card asks the screen to show its entry.
class ItemCardStrip : public engine::Component {
public:
    // Configured.
    std::string cardPrefab;  // a prefab with an ItemCard
    // The skin picture makeup cards show their makeup on; set by the screen before Show.
    std::string facePicture;
    engine::Handle<engine::Node> content;

    // A card was tapped: the screen shows its entry.
    engine::Event<const ISelectableInfo*> OnPick;

    // Cards for `entries` in order; `owned` tells a card to show the check mark, not the price.
    void Show(const std::vector<const ISelectableInfo*>& entries,
              const std::function<bool(const ISelectableInfo&)>& owned);
    // Marks the card of the entry with this identifier; none when no card has it.
    void Select(const ISelectableInfo* entry);
    void Clear();

    const std::vector<engine::Handle<ItemCard>>& Cards() const { return _cards; }

protected:
    void OnDestroy() override;

private:
    void FitRow();
    void Reveal(size_t index);

    std::vector<engine::Handle<ItemCard>> _cards;
    std::vector<engine::Subscription> _taps;
};

// The picture a card shows: an item's layer, or a skin's picture of its normal face.
std::string CardPictureOf(const ISelectableInfo& entry);

}  // namespace talebound
