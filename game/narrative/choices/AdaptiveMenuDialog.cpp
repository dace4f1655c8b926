/*
 * Shows a chapter's options under the current say dialog and charges diamonds for the paid ones.
 * AddOption decodes the text, sets up the next free button and hangs the button group under the
 * dialog; the click handler it registers leads to ButtonClick, which settles the price, clears the
 * menu and runs the target block. Clear undoes what SetPosition did, so the next menu can attach
 * again. The story's bookkeeping and the diamond counter are reached through ChapterPort, and
 * either may be absent.
 */
#include "game/narrative/choices/AdaptiveMenuDialog.h"

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/flow/Block.h"
#include "engine/flow/FlowInstances.h"
#include "engine/flow/widgets/SayDialogWidgets.h"
#include "engine/ui/ModalDialog.h"
#include "game/narrative/choices/ChapterPort.h"
#include "game/narrative/choices/PaidOption.h"
#include "game/narrative/dialogs/DropdownSayDialog.h"

namespace talebound {

void AdaptiveMenuDialog::Awake() {
    MenuDialog::Awake();
    Init();
}

void AdaptiveMenuDialog::Init() {
    // Awake and AddOption both come here, so an option added before Awake still finds its buttons.
    // The flag is set before the work, so a nested call returns at once.
    if (_isInited) {
        return;
    }
    _isInited = true;
    auto* widgets = GetNode().GetComponent<engine::flow::MenuDialogWidgets>();
    if (widgets != nullptr) {
        widgets->Bind(*this);
    }
    SetVisible(false);
    _menuButtons.clear();
    if (widgets != nullptr) {
        for (const auto& button : widgets->optionButtons) {
            // A missing button still takes a null entry, which keeps the positions in _menuButtons
            // equal to those in optionButtons.
            _menuButtons.emplace_back(button ? button->GetNode().GetComponent<MenuButton_custom>()
                                             : nullptr);
        }
    }
}

bool AdaptiveMenuDialog::AddOption(const std::string& text, bool interactable, bool hideOption,
                                   engine::flow::Block* targetBlock) {
    Init();
    ChapterPort& port = ChapterPort::Of(GetEngine());
    DiamondCounter* counter = port.diamondCounter;
    auto* ddDialog = dynamic_cast<DropdownSayDialog*>(
        engine::flow::FlowInstances::For(GetEngine()).ActiveSayDialog());

    // The count before adding is the index of the button this option will get: with two options
    // shown, the third uses _menuButtons[2]. It must be read before MenuDialog::AddOption runs.
    auto index = static_cast<size_t>(DisplayedOptionsCount());
    MenuButton_custom* button = index < _menuButtons.size() ? _menuButtons[index].Get() : nullptr;
    std::string shown = text;
    if (auto paid = DecodePaidOption(text)) {
        if (ddDialog == nullptr) {
            engine::Log::Error(
                "[AdaptiveMenuDialog] a paid option needs a dropdown say dialog to hang under");
        } else if (counter != nullptr && ddDialog->DiamondCountPosition() != nullptr) {
            counter->Show(*ddDialog->DiamondCountPosition());
        }
        shown = paid->text;
        // Built from the text without its price line. The same identifier is looked up here and
        // stored in ButtonClick, so both must come from this one call.
        std::string menuID = MenuIdentifier(
            targetBlock != nullptr ? targetBlock->Name() : std::string(), paid->price, shown);
        if (button != nullptr) {
            if (port.story != nullptr && port.story->HasMenuID(menuID)) {
                // An option already bought becomes a plain one: simple mode sets its price to -1,
                // and ButtonClick then skips the payment.
                button->SetSimpleMode();
            } else {
                int current = counter != nullptr ? counter->GetDiamondCount() : 0;
                button->SetCristalMode(paid->price, current, menuID);
            }
        }
    } else if (button != nullptr) {
        button->SetSimpleMode();
    }
    SetPosition(ddDialog);

    // The click comes later, when the dialog or button may be gone, so the handler holds handles
    // and does nothing if either is dead.
    engine::Handle<AdaptiveMenuDialog> self(this);
    engine::Handle<MenuButton_custom> sender(button);
    return MenuDialog::AddOption(shown, interactable, hideOption, [self, sender, targetBlock] {
        if (self && sender) {
            self->ButtonClick(*sender, targetBlock);
        }
    });
}

void AdaptiveMenuDialog::ButtonClick(MenuButton_custom& sender, engine::flow::Block* block) {
    if (sender.DiamondsCount() > 0) {
        int price = sender.DiamondsCount();
        DiamondCounter* counter = ChapterPort::Of(GetEngine()).diamondCounter;
        int balance = counter != nullptr ? counter->GetDiamondCount() : 0;
        // A missing counter counts as a balance of 0, so the paid option is refused too. With
        // price 15 and balance 10 the message appears and the method returns before Clear, leaving
        // the menu open for another choice; with balance 40 the player goes on and pays 15.
        if (balance < price || counter == nullptr) {
            if (auto* modal = engine::ui::ModalDialog::Instance(GetEngine())) {
                modal->Show({NotEnoughTitle, NotEnoughBody, {{NotEnoughButton, {}, true}}});
            } else {
                engine::Log::Error(fmt::format("[AdaptiveMenuDialog] {}: no modal dialog to say so",
                                               NotEnoughTitle));
            }
            return;
        }
        // The option is remembered before the diamonds are taken: the two writes cannot be one,
        // and a crash between them must leave the option free, never paid for and forgotten
        // (paid again on the next try).
        if (ChapterBookkeeping* story = ChapterPort::Of(GetEngine()).story) {
            story->AddMenuID(sender.ID());
        }
        counter->ChangeDiamond(-price);
    }
    StopAllRoutines();
    // The menu is cleared before the block is called, because that block may open a menu of its
    // own, whose first option needs _isClear to be true.
    Clear();
    HideSayDialog();
    if (block != nullptr) {
        SetVisible(false);
        CallBlock(*block);
    }
}

void AdaptiveMenuDialog::Clear() {
    if (DiamondCounter* counter = ChapterPort::Of(GetEngine()).diamondCounter) {
        counter->Hide();
    }
    _isClear = true;
    // Releases the say dialog that SetPosition asked to stay shown. The handle is empty when no
    // dialog was held or it has since been destroyed.
    if (DropdownSayDialog* held = _heldDialog.Get()) {
        held->KeepShown(false);
    }
    _heldDialog.Reset();
    MenuDialog::Clear();
    if (engine::Node* group = baseButtonGroup.Get()) {
        // Brings the group back from under the say dialog to its idle parent; nothing moves if it
        // is already there.
        if (engine::Node* home = baseButtonGroupIdlePosition.Get();
            home != nullptr && group->Parent() != home) {
            group->SetParent(*home);
            group->Rect().anchoredPosition = {0, 0};
        }
    }
}

void AdaptiveMenuDialog::SetPosition(DropdownSayDialog* ddDialog) {
    // Only the first option after a Clear attaches the group; later ones find _isClear false.
    // Without a dropdown dialog the flag stays true, so a later option can still attach.
    if (ddDialog == nullptr || !_isClear) {
        return;
    }
    _isClear = false;
    if (engine::Node* group = baseButtonGroup.Get()) {
        if (engine::Node* anchor = ddDialog->DownPoint()) {
            group->SetParent(*anchor);
            group->Rect().anchoredPosition = {0, 0};
        }
    }
    ddDialog->SetClickAreaActive(false);
    ddDialog->KeepShown(true);
    _heldDialog = ddDialog;
}

}  // namespace talebound
