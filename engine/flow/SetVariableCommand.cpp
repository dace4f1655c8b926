/*
 * Changes one flowchart variable when its block reaches the command. Load reads the variable
 * first, because the variable's type decides which operators are allowed and how the value is
 * read. Problems met on the way set a flag, and OnEnter then leaves the variable alone but still
 * continues the block.
 */
#include "engine/flow/SetVariableCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "engine/flow/Block.h"
#include "engine/flow/FieldReader.h"
#include "engine/flow/Flowchart.h"

namespace engine::flow {

namespace {
// The operator of a set-variable command by its symbol or its name; empty when unknown.
std::string_view SetOperator(std::string_view op) {
    // Symbols and names are reduced to four symbols, so the later comparisons need to know only
    // those. The results are literals, so the returned view does not depend on the argument's
    // lifetime.
    if (op == "=" || op == "assign")
        return "=";
    if (op == "+=" || op == "add")
        return "+=";
    if (op == "-=" || op == "subtract")
        return "-=";
    if (op == "!" || op == "toggle")
        return "!";
    return {};
}

// a + sign·b, held at the ends of the int range rather than wrapping round.
int SaturatingSum(int a, int b, int sign) {
    // Both numbers are widened before the sign is applied, so negating the lowest int cannot
    // overflow: 0 minus -2147483648 is 2147483648 here and is then held at 2147483647.
    std::int64_t sum = static_cast<std::int64_t>(a) + sign * static_cast<std::int64_t>(b);
    return static_cast<int>(std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}
}  // namespace

void SetVariableCommand::Load(FieldReader& fields) {
    // The reader's count may already include problems from elsewhere, so only a difference across
    // LoadFields counts against this command.
    int problemsBefore = fields.ProblemCount();
    LoadFields(fields);
    _refused = fields.ProblemCount() != problemsBefore;
}

void SetVariableCommand::LoadFields(FieldReader& fields) {
    _variable = fields.VariableRef("variable");
    std::string op = fields.Text("op", "=");
    std::string_view known = SetOperator(op);
    if (known.empty()) {
        fields.Problem(
            fmt::format("op \"{}\" should be =, +=, -= or ! (assign, add, subtract, toggle)", op));
        // Loading goes on as an assignment so that the remaining fields are still read; the
        // problem just reported makes Load refuse the command.
        known = "=";
    }
    _op = std::string(known);
    // Without a variable there is no type to read the value by, so loading ends here.
    if (_variable == nullptr) {
        fields.MarkAllRead();
        return;
    }
    VariableType type = _variable->type;
    if ((_op == "+=" || _op == "-=") && type != VariableType::Integer &&
        type != VariableType::Float) {
        fields.Problem(
            fmt::format("{} is {}: only integers and floats can be added to or subtracted from",
                        _variable->key, VariableTypeWithArticle(type)));
    }
    // A toggle takes no value, so the value field is not read as an operand.
    if (_op == "!") {
        if (type != VariableType::Bool) {
            fields.Problem(fmt::format("{} is {}: only bools can be toggled", _variable->key,
                                       VariableTypeWithArticle(type)));
        }
        fields.MarkAllRead();
        return;
    }
    _value = fields.Value("value", type);
}

void SetVariableCommand::OnEnter() {
    if (_variable != nullptr && !_refused) {
        VariableValue& target = _variable->value;
        const VariableValue& value = _value.Get();
        if (_op == "!") {
            // The alternatives of value and target must match before std::get is used below, as it
            // throws on a mismatch. For a toggle, get_if yields null unless the target holds a
            // bool.
            if (auto* b = std::get_if<bool>(&target))
                *b = !*b;
        } else if (value.index() == target.index()) {
            if (_op == "=") {
                target = value;
            } else if (auto* i = std::get_if<int>(&target)) {
                *i = SaturatingSum(*i, std::get<int>(value), _op == "+=" ? 1 : -1);
            } else if (auto* f = std::get_if<float>(&target)) {
                *f += _op == "+=" ? std::get<float>(value) : -std::get<float>(value);
            }
        }
    }
    Continue();
}

std::string SetVariableCommand::GetSummary() const {
    if (_variable == nullptr) {
        return "Error: No variable selected";
    }
    if (_op == "!") {
        return fmt::format("{} = !{}", _variable->key, _variable->key);
    }
    return fmt::format("{} {} {}", _variable->key, _op, _value.Description());
}

bool SetVariableCommand::HasReference(const Variable& variable) const {
    // The variable counts as referenced both as the target and as the source the value is bound
    // to.
    return _variable == &variable || _value.BoundVariable() == &variable;
}

}  // namespace engine::flow
