#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "game/character/screens/BaseChangeItemScreen.h"
#include "game/character/screens/ItemGroup.h"

namespace talebound {

// The tab icon of one kind of entry.
struct ItemTypeIcon {
    SelectableItemType ItemType = SelectableItemType::Skin;
    std::string Icon;
};

// The wardrobe, opened from the chapter's slide-in menu: everything the story has made available,
// one tab per kind, to browse and confirm.
class ChangeItemScreen : public BaseChangeItemScreen {
public:
    // Configured.
    engine::Handle<engine::Node> baseVisual;
    engine::Handle<engine::ui::Button> completeButton;
    std::string itemGroupPrefab;
    engine::Handle<engine::Node> baseItemGroup;
    std::vector<ItemTypeIcon> itemTypeIcons;

    void Show();
    void ChangeTab(ItemGroup& group);
    void Close();
    void Hide() override;

    const std::vector<engine::Handle<ItemGroup>>& ItemGroups() const { return _itemGroups; }
    ItemGroup* SelectedGroup() const { return _selectedGroup.Get(); }

protected:
    void OnInit() override;
    void OnShowScreen(bool) override {}
    const ISelectableInfo* GetStartItem(
        const std::vector<const ISelectableInfo*>& selectedItems) override;
    const ISelectableInfo* GetPrevItem() override;
    const ISelectableInfo* GetNextItem() override;
    void OnSelectItem(const ISelectableInfo*) override {}
    void OnPickEntry(const ISelectableInfo* entry) override;

private:
    // The strip shows the cards of the selected tab: the player has all of them.
    void ShowCards(const ItemGroup& group);

    std::vector<engine::Handle<ItemGroup>> _itemGroups;
    std::vector<engine::Subscription> _tabSubscriptions;
    engine::Handle<ItemGroup> _selectedGroup;
    engine::Subscription _complete;
    bool _closing = false;
};

}  // namespace talebound
