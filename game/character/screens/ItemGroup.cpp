/*
 * Holds the entries of one kind and the index of the one being browsed, and moves and colours the
 * tab that stands for them. Init comes first: it fills the list and prepares the tween that later
 * selection changes retarget. A tap selects the tab and raises OnSelect; deselecting the other
 * tabs is left to the listener.
 */
#include "game/character/screens/ItemGroup.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/tween/EngineTweens.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

namespace talebound {

// Judged by the first entry alone, so the list must hold a single kind; an empty list counts as
// Skin.
SelectableItemType ItemGroup::ItemType() const {
    return Items.empty() || Items.front() == nullptr ? SelectableItemType::Skin
                                                     : Items.front()->GetItemType();
}

engine::Node* ItemGroup::Tab() const {
    return tabButton ? &tabButton->GetNode() : nullptr;
}

void ItemGroup::Init(const std::string& tabSprite, std::vector<const ISelectableInfo*> items,
                     bool showTab, bool isSelected) {
    if (auto* icon = tabIcon.Get()) {
        icon->sprite = tabSprite;
        icon->color.a = tabSprite.empty() ? 0.0f : 1.0f;
    }
    Items = std::move(items);
    _selectedIndex = 0;
    _showTab = showTab;
    if (engine::Node* tab = Tab()) {
        tab->SetActive(showTab);
    }
    IsSelected = isSelected;
    ShowSelected();
    engine::Node* tab = Tab();
    engine::Node* place = isSelected ? selectedPosition.Get() : unselectedPosition.Get();
    if (tab != nullptr && place != nullptr) {
        // Placed directly, so the tab doesn't slide when it first appears.
        tab->Rect().anchoredPosition = place->Rect().anchoredPosition;
    }
    if (tab != nullptr) {
        _moveTweener.Kill();
        // Aimed at where the tab already stands, kept and paused, so that SetSelect has a tween to
        // retarget.
        _moveTweener = engine::Tweens::MoveAnchored(engine::TweensOf(GetEngine()), *tab,
                                                    tab->Rect().anchoredPosition, 0.5)
                           .SetEase(engine::Ease::OutQuad)
                           .Keep()
                           .Pause();
    }
    if (auto* button = tabButton.Get()) {
        _tap = button->OnClick.Subscribe([this] { SetSelect(true); });
    }
}

// Matches by identifier, first match first. A null, uncreated or unknown entry leaves the index
// alone.
void ItemGroup::SetStartItem(const ISelectableInfo* item) {
    if (item == nullptr || !item->GetIsCreated()) {
        return;
    }
    std::string id = item->GetID();
    for (size_t i = 0; i < Items.size(); ++i) {
        if (Items[i] != nullptr && Items[i]->GetID() == id) {
            _selectedIndex = static_cast<int>(i);
            return;
        }
    }
}

const ISelectableInfo* ItemGroup::GetCurrentItem() const {
    if (Items.empty()) {
        return nullptr;
    }
    // In range because Init resets the index, the steps wrap and SetStartItem stores only found
    // positions; replacing Items without Init would break this.
    return Items[static_cast<size_t>(_selectedIndex)];
}

const ISelectableInfo* ItemGroup::GetNextItem() {
    if (Items.empty()) {
        return nullptr;
    }
    _selectedIndex = (_selectedIndex + 1) % static_cast<int>(Items.size());
    return GetCurrentItem();
}

const ISelectableInfo* ItemGroup::GetPrevItem() {
    if (Items.empty()) {
        return nullptr;
    }
    int count = static_cast<int>(Items.size());
    // Adding count keeps the remainder from going negative: from 0 of 3, (0 - 1 + 3) % 3 gives 2.
    _selectedIndex = (_selectedIndex - 1 + count) % count;
    return GetCurrentItem();
}

void ItemGroup::ShowSelected() {
    // The tab's own picture is drawn in the accent colour while its tab is selected.
    if (auto* picture =
            tabButton ? tabButton->GetNode().GetComponent<engine::ui::Image>() : nullptr) {
        picture->color = IsSelected ? selectedColor : unselectedColor;
    }
}

void ItemGroup::SetSelect(bool selected) {
    // A repeated tap on the selected tab ends here, without another OnSelect.
    if (!_showTab || selected == IsSelected) {
        return;
    }
    IsSelected = selected;
    ShowSelected();
    engine::Node* place = selected ? selectedPosition.Get() : unselectedPosition.Get();
    if (place != nullptr) {
        _moveTweener.Retarget(place->Rect().anchoredPosition);
    }
    if (selected) {
        OnSelect.Raise(*this);
    }
}

void ItemGroup::OnDestroy() {
    // Stops the tween from moving a tab that is going away.
    _moveTweener.Kill();
}

}  // namespace talebound
