#pragma once

#include <string>

#include "engine/flow/Command.h"
#include "engine/flow/Operand.h"

namespace talebound {

// Lets the player type a text (the heroine's name) into a text variable.
class InputNameCommand : public engine::flow::Command {
public:
    void Load(engine::flow::FieldReader& fields) override;
    void OnEnter() override;
    std::string GetSummary() const override { return "Ввод текста (" + _placeholder + ")"; }
    bool HasReference(const engine::flow::Variable& variable) const override {
        return _textVariable.BoundVariable() == &variable;
    }

private:
    std::string _placeholder;
    engine::flow::TextOperand _textVariable;
};

}  // namespace talebound
