#pragma once

#include <string>

#include "engine/flow/Command.h"
#include "engine/flow/Operand.h"

namespace engine::flow {

// Assigns, adds, subtracts or toggles.
class SetVariableCommand : public Command {
public:
    void Load(FieldReader& fields) override;
    void OnEnter() override;
    std::string GetSummary() const override;
    bool HasReference(const Variable& variable) const override;

private:
    Variable* _variable = nullptr;
    std::string _op = "=";
    ValueOperand _value;
};

}  // namespace engine::flow
