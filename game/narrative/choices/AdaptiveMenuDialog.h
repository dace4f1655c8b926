#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/flow/MenuDialog.h"
#include "game/narrative/choices/MenuButton_custom.h"

namespace talebound {

class DropdownSayDialog;

// The chapter's choice menu. Plain options pass through unchanged; a paid option (its price
// encoded in front of its text) is drawn with its price badge, and with the not-enough cover when
// the player cannot pay, next to the diamond counter. Choosing it checks the balance, takes the
// price from the player's diamonds and remembers the option, so it is offered free from then on.
// The options hang under the current say dialog while the menu is shown.
class AdaptiveMenuDialog : public engine::flow::MenuDialog {
public:
    // Configured.
    engine::Handle<engine::Node> baseButtonGroupIdlePosition;
    engine::Handle<engine::Node> baseButtonGroup;

    // The title, body and button of the dialog shown when the player cannot pay.
    static constexpr const char* NotEnoughTitle = "Not enough diamonds";
    static constexpr const char* NotEnoughBody = "Go to the shop.";
    static constexpr const char* NotEnoughButton = "Ок";

    // Once; also when the dialog is created.
    void Init();
    bool AddOption(const std::string& text, bool interactable, bool hideOption,
                   engine::flow::Block* targetBlock) override;
    void ButtonClick(MenuButton_custom& sender, engine::flow::Block* block);
    void Clear() override;
    void SetPosition(DropdownSayDialog* ddDialog);

    const std::vector<engine::Handle<MenuButton_custom>>& MenuButtons() const {
        return _menuButtons;
    }

protected:
    void Awake() override;

private:
    std::vector<engine::Handle<MenuButton_custom>> _menuButtons;
    // The say dialog the options hang under while they are shown.
    engine::Handle<DropdownSayDialog> _heldDialog;
    bool _isClear = true;
    bool _isInited = false;
};

}  // namespace talebound
