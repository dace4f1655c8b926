#pragma once

#include <string>

#include "engine/flow/Command.h"
#include "engine/flow/Operand.h"

namespace engine::flow {

// Assigns, adds, subtracts or toggles. Integer sums stop at the ends of the integers' range
// instead of wrapping round. A command whose operator, variable or value has a problem does
// nothing when played: it never writes a default in place of what the author meant.
class SetVariableCommand : public Command {
public:
    void Load(FieldReader& fields) override;
    void OnEnter() override;
    std::string GetSummary() const override;
    bool HasReference(const Variable& variable) const override;

private:
    void LoadFields(FieldReader& fields);

    Variable* _variable = nullptr;
    std::string _op = "=";
    ValueOperand _value;
    bool _refused = false;
};

}  // namespace engine::flow
