/*
 * Fills a fixed row of option slots from the front and runs the action of the one chosen. _count
 * is both the number of filled slots and the index of the next free one, so Clear resets it
 * together with the slots. Changes to the options are passed to the view through Notify. Awake
 * registers the dialog with the engine's FlowInstances; OnDestroy gives up the active role and the
 * destructor removes the registration.
 */
#include "engine/flow/MenuDialog.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/flow/Block.h"
#include "engine/flow/FlowInstances.h"
#include "engine/flow/Flowchart.h"
#include "engine/flow/SayDialog.h"

namespace engine::flow {
MenuDialog::~MenuDialog() {
    // Null when Awake never ran, in which case there is nothing to remove.
    if (_instances != nullptr) {
        _instances->Remove(*this);
    }
}

void MenuDialog::Awake() {
    _instances = &FlowInstances::For(GetEngine());
    _instances->Add(*this);
    EnsureButtons();
}

// Reads each option's block to find its flowchart, so it must run while those blocks still exist.
void MenuDialog::ForgetFlowchart(FlowInstances& instances, const Flowchart& flowchart) {
    for (MenuDialog* menu : instances.MenuDialogs()) {
        for (const auto& option : menu->_options) {
            if (option.targetBlock != nullptr &&
                &option.targetBlock->GetFlowchart() == &flowchart) {
                // The whole menu goes, even options that lead to other flowcharts. The loop stops
                // here because Clear has just reset the very options it walks.
                menu->Clear();
                break;
            }
        }
    }
}

void MenuDialog::OnDestroy() {
    if (_instances != nullptr && _instances->ActiveMenuDialog() == this) {
        _instances->SetActiveMenuDialog(nullptr);
    }
}

// Follows optionButtonCount when it changes after Awake; a negative count gives no buttons.
void MenuDialog::EnsureButtons() {
    if (static_cast<int>(_options.size()) != optionButtonCount) {
        _options.resize(static_cast<size_t>(std::max(0, optionButtonCount)));
    }
}

bool MenuDialog::AddOption(const std::string& text, bool interactable, bool hideOption,
                           Block* targetBlock) {
    std::function<void()> action;
    if (targetBlock != nullptr) {
        // The action may be kept and called after the dialog is gone, so it checks the handle
        // before touching this.
        Handle<MenuDialog> self(this);
        Block* block = targetBlock;
        action = [this, self, block] {
            if (!self) {
                return;
            }
            StopAllRoutines();
            Clear();
            HideSayDialog();
            SetVisible(false);
            // Last on purpose: the block may add options and show the menu again, which the
            // clearing and hiding above would otherwise undo.
            CallBlock(*block);
        };
    } else {
        Handle<MenuDialog> self(this);
        action = [this, self] {
            if (!self) {
                return;
            }
            Clear();
            HideSayDialog();
        };
    }
    if (!AddOption(text, interactable, hideOption, std::move(action))) {
        return false;
    }
    // The other overload has just filled slot _count - 1 and set its target to null, so the target
    // is filled in here. ForgetFlowchart relies on it.
    _options[static_cast<size_t>(_count - 1)].targetBlock = targetBlock;
    return true;
}

bool MenuDialog::AddOption(const std::string& text, bool interactable, bool hideOption,
                           std::function<void()> action) {
    EnsureButtons();
    // Comes before the button check, so a hidden option neither takes a slot nor causes a warning.
    if (hideOption) {
        return false;
    }
    if (_count >= static_cast<int>(_options.size())) {
        Log::Warning(
            fmt::format("menu option \"{}\" not added: the menu has only {} option buttons", text,
                        _options.size()));
        return false;
    }
    MenuOption& option = _options[static_cast<size_t>(_count)];
    option.active = true;
    option.text = text;
    option.interactable = interactable;
    option.targetBlock = nullptr;
    option.action = std::move(action);
    ++_count;
    Notify();
    return true;
}

void MenuDialog::Clear() {
    for (auto& option : _options) {
        option = MenuOption{};
    }
    _count = 0;
    Notify();
}

void MenuDialog::HideSayDialog() {
    if (auto* say = FlowInstances::For(GetEngine()).ActiveSayDialog()) {
        say->SetVisible(false);
    }
}

void MenuDialog::SetVisible(bool visible) {
    if (NodePtr() != nullptr && GetNode().ActiveSelf() != visible) {
        GetNode().SetActive(visible);
    }
    // The view is told on every call, even when the node already had the wanted state.
    if (_view != nullptr) {
        _view->OnShown(visible);
    }
}

bool MenuDialog::Visible() const {
    return NodePtr() != nullptr && GetNode().ActiveInHierarchy();
}

// Counts active options only, so with three shown, index 1 is the second of them. A negative index
// or one past the last shown option matches nothing and gives false.
bool MenuDialog::Choose(int shownIndex) {
    int seen = 0;
    for (auto& option : _options) {
        if (!option.active) {
            continue;
        }
        if (seen++ != shownIndex) {
            continue;
        }
        if (!option.interactable || !option.action) {
            return false;
        }
        auto action = option.action;  // the action clears the options it lives in
        action();
        return true;
    }
    return false;
}

void MenuDialog::CallBlock(Block& block) {
    block.GetFlowchart().ExecuteBlock(block);
}

void MenuDialog::Notify() {
    if (_view != nullptr) {
        _view->OnOptionsChanged(_options);
    }
}

std::string MenuDialog::DebugDescription() const {
    return fmt::format("MenuDialog({} of {} options{})", _count, _options.size(),
                       NodePtr() != nullptr ? " on " + GetNode().Name() : "");
}

}  // namespace engine::flow
