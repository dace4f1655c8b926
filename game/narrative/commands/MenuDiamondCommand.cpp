/*
 * Puts one priced option into the choice menu and moves straight on, so several such commands in a
 * row can fill the same menu. On entry the price and the text, with its variables substituted, are
 * packed into one string, which goes to the menu dialog together with the usable and hidden flags
 * and the target block. The jump to that block is not made here; the command only names it.
 */
#include "game/narrative/commands/MenuDiamondCommand.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/flow/Block.h"
#include "engine/flow/FieldReader.h"
#include "engine/flow/FlowInstances.h"
#include "engine/flow/Flowchart.h"
#include "engine/flow/MenuDialog.h"
#include "game/narrative/choices/PaidOption.h"
#include "game/narrative/commands/StoryScene.h"
#include "game/story/controller/StoryUIController.h"

namespace talebound {

void MenuDiamondCommand::Load(engine::flow::FieldReader& fields) {
    cristallCount = fields.Float("cristallCount", 0);
    // Floor equals the value only for whole numbers: 2.5 becomes 2 and is reported, while 3 stays
    // 3 and passes.
    if (cristallCount < 0 || std::floor(cristallCount) != cristallCount) {
        fields.Problem(fmt::format(
            "cristallCount {} should be a whole number of diamonds, 0 or more", cristallCount));
    }
    text = fields.StoryText("text", "Option Text");
    description = fields.Text("description");
    targetBlock = fields.BlockRef("targetBlock", true);
    hideIfVisited = fields.Bool("hideIfVisited", false);
    interactable = fields.BoolOp("interactable", true);
    hideThisOption = fields.BoolOp("hideThisOption", false);
}

std::string MenuDiamondCommand::EncodedText() const {
    return EncodePaidOption(cristallCount, GetFlowchart().SubstituteVariables(text));
}

void MenuDiamondCommand::OnEnter() {
    // A target that has run at least once hides the option only if hideIfVisited is set;
    // hideThisOption hides it regardless. A hidden option is still handed to the dialog, with the
    // flag.
    bool hideOption =
        (hideIfVisited && targetBlock != nullptr && targetBlock->ExecutionCount() > 0) ||
        hideThisOption.Get();
    engine::flow::MenuDialog* dialog = nullptr;
    if (StoryUIController* ui = OpenStoryInterface()) {
        dialog = ui->MenuDialog();
    }
    if (dialog == nullptr) {
        // Serves when there is no story interface or it has no menu dialog. If this finds none
        // either, the option is not added and the block goes on.
        dialog = Instances().ActiveMenuDialog();
    }
    if (dialog != nullptr) {
        dialog->SetVisible(true);
        dialog->AddOption(EncodedText(), interactable.Get(), hideOption, targetBlock);
    }
    Continue();
}

void MenuDiamondCommand::GetConnectedBlocks(std::vector<engine::flow::Block*>& blocks) const {
    if (targetBlock != nullptr) {
        blocks.push_back(targetBlock);
    }
}

bool MenuDiamondCommand::HasReference(const engine::flow::Variable& variable) const {
    return interactable.BoundVariable() == &variable ||
           hideThisOption.BoundVariable() == &variable || Command::HasReference(variable);
}

std::string MenuDiamondCommand::GetStringId() const {
    return fmt::format("MENU.{}.{}", GetFlowchart().LocalizationId(), ItemId());
}

std::string MenuDiamondCommand::GetSummary() const {
    if (targetBlock == nullptr) {
        return "Error: No target block selected";
    }
    if (text.empty()) {
        return "Error: No button text selected";
    }
    return text + " : " + targetBlock->Name();
}

}  // namespace talebound
