/*
 * Tests variables and steers a block through its if / else-if / else / end structure. Load reads
 * the variable, the comparison and a value of the variable's type; Evaluate compares them when the
 * command is entered. A failed test jumps to the next branch and marks it as entered from a skip.
 * Else-if and else use that mark to tell a jump from the end of a branch that ran, in which case
 * they skip to the end.
 */
#include "engine/flow/ConditionCommands.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/flow/Block.h"
#include "engine/flow/FieldReader.h"
#include "engine/flow/Flowchart.h"

namespace engine::flow {

namespace {

bool KnownComparison(const std::string& op) {
    return op == "==" || op == "!=" || op == "<" || op == "<=" || op == ">" || op == ">=";
}

template <typename T>
bool CompareOrdered(const T& a, const T& b, const std::string& op) {
    if (op == "==")
        return a == b;
    if (op == "!=")
        return a != b;
    if (op == "<")
        return a < b;
    if (op == "<=")
        return a <= b;
    if (op == ">")
        return a > b;
    if (op == ">=")
        return a >= b;
    return false;
}

// Floats compare equal within a small tolerance, as values typed by authors expect.
bool CompareFloats(float a, float b, const std::string& op) {
    // The tolerance grows with the larger magnitude but never drops below 1e-6. For 1000 and
    // 1000.0005 it is about 0.001, so the two count as equal.
    bool equal = std::fabs(a - b) <= 1e-6f * std::max(1.0f, std::max(std::fabs(a), std::fabs(b)));
    if (op == "==")
        return equal;
    if (op == "!=")
        return !equal;
    if (op == "<=")
        return a < b || equal;
    if (op == ">=")
        return a > b || equal;
    return CompareOrdered(a, b, op);
}

}  // namespace

void ConditionCommand::Load(FieldReader& fields) {
    _variable = fields.VariableRef("variable");
    _compare = fields.Text("compare", "==");
    // An unknown operator such as "=>" is reported and becomes "==", so Evaluate meets only known
    // ones.
    if (!KnownComparison(_compare)) {
        fields.Problem(fmt::format("comparison \"{}\" should be one of == != < <= > >=", _compare));
        _compare = "==";
    }
    // The value is read by the variable's type, so without a variable there is nothing to read it
    // as, and Evaluate returns false.
    if (_variable == nullptr) {
        fields.MarkAllRead();
        return;
    }
    if (_variable->type == VariableType::Bool && _compare != "==" && _compare != "!=") {
        fields.Problem(
            fmt::format("bool variable {} can only be compared with == or !=", _variable->key));
    }
    _value = fields.Value("value", _variable->type);
}

bool ConditionCommand::Evaluate() const {
    if (_variable == nullptr) {
        return false;
    }
    const VariableValue& other = _value.Get();
    // std::get throws on a type the variant does not hold, so a mismatch ends here as false, even
    // for "!=".
    if (other.index() != _variable->value.index()) {
        return false;
    }
    switch (_variable->type) {
        case VariableType::Integer:
            return CompareOrdered(_variable->AsInt(), std::get<int>(other), _compare);
        case VariableType::Float:
            return CompareFloats(_variable->AsFloat(), std::get<float>(other), _compare);
        case VariableType::Text:
            // Strings are ordered character by character, not as numbers: "10" < "9" is true.
            return CompareOrdered(_variable->AsText(), std::get<std::string>(other), _compare);
        case VariableType::Bool:
            return _compare == "=="
                       ? _variable->AsBool() == std::get<bool>(other)
                       : (_compare == "!=" && _variable->AsBool() != std::get<bool>(other));
    }
    return false;
}

std::string ConditionCommand::GetSummary() const {
    if (_variable == nullptr) {
        return "Error: No variable selected";
    }
    return fmt::format("{} {} {}", _variable->key, _compare, _value.Description());
}

bool ConditionCommand::HasReference(const Variable& variable) const {
    return _variable == &variable || _value.BoundVariable() == &variable;
}

// With this command at index 2 and _nextBranch 5, a true test goes on at 3, while a false one
// marks command 5 and goes on there.
void ConditionalCommand::Branch(bool taken) {
    if (taken) {
        Continue(CommandIndex() + 1);
        return;
    }
    const auto& commands = ParentBlock().Commands();
    if (_nextBranch >= 0 && _nextBranch < static_cast<int>(commands.size())) {
        if (auto* next = dynamic_cast<ConditionalCommand*>(
                commands[static_cast<size_t>(_nextBranch)].get())) {
            // Must be set before Continue hands control back to the block, as the target looks at
            // it in its OnEnter.
            next->_enteredFromSkip = true;
        }
    }
    Continue(_nextBranch);
}

void ElseIfCommand::OnEnter() {
    if (TakeEnteredFromSkip()) {
        Branch(Evaluate());
    } else {
        SkipToEnd();  // the branch above ran
    }
}

void ElseCommand::OnEnter() {
    // No condition is left to test: being jumped to already means that the tests above failed.
    if (TakeEnteredFromSkip()) {
        Continue();
    } else {
        SkipToEnd();
    }
}

}  // namespace engine::flow
