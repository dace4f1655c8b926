/*
 * Declares the command that pauses for a fixed or variable-bound duration before it continues.
 */
#pragma once

#include <string>

#include "engine/flow/Command.h"
#include "engine/flow/Operand.h"

namespace engine::flow {

class WaitCommand : public Command {
public:
    void Load(FieldReader& fields) override;
    void OnEnter() override;
    std::string GetSummary() const override;
    bool HasReference(const Variable& variable) const override;

private:
    Routine Wait(double seconds, bool realtime);
    // Matches the fallback in Load, as does the flag below it.
    FloatOperand _duration{1.0f};
    bool _realtime = false;
};

}  // namespace engine::flow
