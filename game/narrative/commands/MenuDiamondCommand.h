#pragma once

#include <string>
#include <vector>

#include "engine/flow/Command.h"
#include "engine/flow/CommandInterfaces.h"
#include "engine/flow/Operand.h"

namespace talebound {

// Adds one paid option to the chapter's choice menu: its price goes in front of its text, and
// the menu dialog draws and charges it.
class MenuDiamondCommand : public engine::flow::Command,
                           public engine::flow::LocalizableCommand,
                           public engine::flow::BlockCaller {
public:
    // Configured, in the chapter's order.
    float cristallCount = 0;
    std::string text = "Option Text";
    std::string description;
    engine::flow::Block* targetBlock = nullptr;
    bool hideIfVisited = false;
    engine::flow::BoolOperand interactable{true};
    engine::flow::BoolOperand hideThisOption{false};

    void Load(engine::flow::FieldReader& fields) override;
    void OnEnter() override;
    void GetConnectedBlocks(std::vector<engine::flow::Block*>& blocks) const override;
    bool MayCallBlock(const engine::flow::Block& block) const override {
        return &block == targetBlock;
    }
    bool HasReference(const engine::flow::Variable& variable) const override;
    std::string GetStandardText() const override { return text; }
    void SetStandardText(const std::string& standardText) override { text = standardText; }
    std::string GetDescription() const override { return description; }
    // "MENU." + the chapter's localisation identifier + "." + the item identifier.
    std::string GetStringId() const override;
    std::string GetSummary() const override;
    // The option's text as the menu dialog receives it: the price line, then the text with the
    // chapter's variables substituted.
    std::string EncodedText() const;
};

}  // namespace talebound
