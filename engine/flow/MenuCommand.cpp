/*
 * Offers one choice to the player while the chapter runs. Load reads the option's settings, and
 * OnEnter hands them to the active menu dialog, which later runs the target block if the option is
 * chosen. The command itself does not wait for that choice, so several in a row fill one menu.
 */
#include "engine/flow/MenuCommand.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/flow/Block.h"
#include "engine/flow/CommandText.h"
#include "engine/flow/FieldReader.h"
#include "engine/flow/FlowInstances.h"
#include "engine/flow/Flowchart.h"
#include "engine/flow/MenuDialog.h"
#include "engine/flow/SaveManager.h"
#include "engine/flow/SayDialog.h"
#include "engine/flow/TextTags.h"

namespace engine::flow {

std::string MenuCommand::GetStringId() const {
    return fmt::format("MENU.{}.{}", GetFlowchart().LocalizationId(), ItemId());
}

void MenuCommand::Load(FieldReader& fields) {
    _text = fields.StoryText("text", "Option Text");
    _description = fields.Text("description");
    _target = fields.BlockRef("targetBlock", true);
    _hideIfVisited = fields.Bool("hideIfVisited", false);
    _interactable = fields.BoolOp("interactable", true);
    _hideThisOption = fields.BoolOp("hideThisOption", false);
}

void MenuCommand::OnEnter() {
    MenuDialog* menu = Instances().ActiveMenuDialog();
    if (menu != nullptr) {
        // Worked out afresh on each entry: the option is hidden once its target has run at least
        // once, if so configured, or when the operand says so. The null test must come before
        // ExecutionCount.
        bool hide = (_hideIfVisited && _target != nullptr && _target->ExecutionCount() > 0) ||
                    _hideThisOption.Get();
        menu->SetVisible(true);
        // A hidden option is still passed on; AddOption then returns false without using up a
        // button. A null target gives an option that only clears the menu and hides the say
        // dialog.
        menu->AddOption(PrepareText(GetFlowchart(), _text), _interactable.Get(), hide, _target);
    }
    // Reached without a menu dialog too, so a missing one does not hold up the block.
    Continue();
}

std::string MenuCommand::GetSummary() const {
    if (_target == nullptr) {
        return "Error: No target block selected";
    }
    if (_text.empty()) {
        return "Error: No button text selected";
    }
    return _text + " : " + _target->Name();
}

// Appends to the list and leaves what other commands put there.
void MenuCommand::GetConnectedBlocks(std::vector<Block*>& blocks) const {
    if (_target != nullptr) {
        blocks.push_back(_target);
    }
}

bool MenuCommand::HasReference(const Variable& variable) const {
    // Compares addresses, so it must be the very same variable object, not one with an equal name
    // or value.
    return _interactable.BoundVariable() == &variable ||
           _hideThisOption.BoundVariable() == &variable;
}

}  // namespace engine::flow
