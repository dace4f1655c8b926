/*
 * Declares the command that puts a choice in the menu. Its settings are filled by Load and used
 * each time the command is entered, and the text can be swapped through the localisation interface
 * in between.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/flow/Command.h"
#include "engine/flow/CommandInterfaces.h"
#include "engine/flow/Operand.h"

namespace engine::flow {

class Block;

// Adds one option to the active menu dialog and goes on.
class MenuCommand : public Command, public LocalizableCommand, public BlockCaller {
public:
    void Load(FieldReader& fields) override;
    std::string GetStandardText() const override { return _text; }
    void SetStandardText(const std::string& text) override { _text = text; }
    std::string GetDescription() const override { return _description; }
    // "MENU." + the chapter's localisation identifier + "." + the item identifier.
    std::string GetStringId() const override;
    // Compares identity; without a target no block matches.
    bool MayCallBlock(const Block& block) const override { return &block == _target; }
    void OnEnter() override;
    std::string GetSummary() const override;
    void GetConnectedBlocks(std::vector<Block*>& blocks) const override;
    bool HasReference(const Variable& variable) const override;

private:
    std::string _text;
    std::string _description;
    // Not owned. Null when no block is set, which GetSummary reports as an error.
    Block* _target = nullptr;
    bool _hideIfVisited = false;
    // Operands may be bound to a variable, so their values are fetched on entry and not at load.
    BoolOperand _interactable{true};
    BoolOperand _hideThisOption{false};
};

}  // namespace engine::flow
