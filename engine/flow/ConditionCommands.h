#pragma once

#include <string>

#include "engine/flow/Command.h"
#include "engine/flow/ConditionalCommand.h"
#include "engine/flow/Operand.h"

namespace engine::flow {

// If, Else If, Else and End: the conditional structure of a block.

// Compares a variable with a literal or another variable of its type.
class ConditionCommand : public ConditionalCommand {
public:
    void Load(FieldReader& fields) override;
    std::string GetSummary() const override;
    bool HasReference(const Variable& variable) const override;
    bool Evaluate() const;

protected:
    Variable* _variable = nullptr;
    std::string _compare = "==";
    ValueOperand _value;
};

class IfCommand : public ConditionCommand {
public:
    ConditionalRole Role() const override { return ConditionalRole::If; }
    void OnEnter() override { Branch(Evaluate()); }
};

class ElseIfCommand : public ConditionCommand {
public:
    ConditionalRole Role() const override { return ConditionalRole::ElseIf; }
    // Tests its condition when the branches above were skipped; after a branch that ran, skips to
    // End.
    void OnEnter() override;
};

class ElseCommand : public ConditionalCommand {
public:
    ConditionalRole Role() const override { return ConditionalRole::Else; }
    void OnEnter() override;
};

class EndCommand : public ConditionalCommand {
public:
    ConditionalRole Role() const override { return ConditionalRole::End; }
    void OnEnter() override {
        TakeEnteredFromSkip();
        Continue();
    }
};

}  // namespace engine::flow
