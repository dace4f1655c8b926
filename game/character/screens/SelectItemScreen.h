#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/tween/ValueTween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/character/screens/BaseChangeItemScreen.h"

namespace talebound {

// The item screen a chapter opens: the player picks one of a fixed list of entries (the skins when
// the heroine is set up, or items). An item with a price that the story has not made available is
// bought with diamonds. The chapter waits until the screen has closed.
class SelectItemScreen : public BaseChangeItemScreen {
public:
    // Configured.
    engine::Handle<engine::Node> diamondCountPosition;
    engine::Handle<engine::Node> diamondCountHidePosition;
    engine::Handle<engine::Node> diamondCountShowPosition;
    engine::Handle<engine::ui::Text> messageText;
    engine::Handle<engine::ui::Button> buyButton;
    engine::Handle<engine::ui::Text> costText;
    engine::Handle<engine::Node> blockBuy;
    engine::Handle<engine::ui::Button> selectButton;

    // The texts of the dialog shown when the player cannot pay.
    static constexpr const char* NotEnoughTitle = "Not enough diamonds";
    static constexpr const char* NotEnoughBody = "Go to the shop.";
    static constexpr const char* NotEnoughButton = "Ок";

    void Show(const std::vector<const ISelectableInfo*>& itemsToSelect, const std::string& message,
              const std::vector<ItemInfo>& startItems);
    // False from Show until the screen has closed.
    bool IsSelectComplete() const { return _completeSelect; }
    // The entry shown now.
    const ISelectableInfo* ShownItem() const;
    void SelectItem();
    void BuyItem();
    void CloseScreen();
    void Hide() override;

protected:
    void OnInit() override;
    void OnShowScreen(bool show) override;
    const ISelectableInfo* GetStartItem(
        const std::vector<const ISelectableInfo*>& selectedItems) override;
    const ISelectableInfo* GetPrevItem() override;
    const ISelectableInfo* GetNextItem() override;
    void OnSelectItem(const ISelectableInfo* item) override;
    void OnPickEntry(const ISelectableInfo* entry) override;
    void OnDestroy() override;

private:
    bool _completeSelect = true;
    // Set from the first tap on select or buy until the screen is shown again: a second tap while
    // the screen closes does nothing.
    bool _closing = false;
    std::vector<const ISelectableInfo*> _items;
    int _selectedIndex = 0;
    engine::ValueTween<engine::Vec2> _counterAnchorTween;
    engine::Subscription _select;
    engine::Subscription _buy;
    engine::Subscription _coverTap;
};

}  // namespace talebound
