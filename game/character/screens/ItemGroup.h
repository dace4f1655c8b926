#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/tween/ValueTween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/character/model/ISelectableInfo.h"

namespace talebound {

// One tab of the wardrobe: the entries of one kind, the one shown now, and the tab button that
// slides up when its tab is selected.
class ItemGroup : public engine::Component {
public:
    // Configured.
    engine::Handle<engine::ui::Image> tabIcon;
    engine::Handle<engine::ui::Button> tabButton;
    engine::Handle<engine::Node> selectedPosition;
    engine::Handle<engine::Node> unselectedPosition;
    engine::Color selectedColor{0.545f, 0.361f, 0.965f, 1};
    engine::Color unselectedColor{0.184f, 0.153f, 0.278f, 1};

    std::vector<const ISelectableInfo*> Items;
    bool IsSelected = false;
    engine::Event<ItemGroup&> OnSelect;

    // The kind of its first entry.
    SelectableItemType ItemType() const;
    void Init(const std::string& tabSprite, std::vector<const ISelectableInfo*> items, bool showTab,
              bool isSelected);
    // Moves to the entry with this identifier; an entry it does not have changes nothing.
    void SetStartItem(const ISelectableInfo* item);
    const ISelectableInfo* GetCurrentItem() const;
    const ISelectableInfo* GetNextItem();
    const ISelectableInfo* GetPrevItem();
    void SetSelect(bool selected);
    int SelectedIndex() const { return _selectedIndex; }

protected:
    void OnDestroy() override;

private:
    engine::Node* Tab() const;
    void ShowSelected();

    engine::ValueTween<engine::Vec2> _moveTweener;
    engine::Subscription _tap;
    bool _showTab = false;
    int _selectedIndex = 0;
};

}  // namespace talebound
