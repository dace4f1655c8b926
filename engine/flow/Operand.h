#pragma once

#include <string>
#include <utility>

#include "engine/flow/Variable.h"

namespace engine::flow {

// A command's typed input: either a literal held by the command or a flowchart variable of the
// same type. Reading a bound operand reads the variable now; writing it writes the variable.
template <typename T>
class Operand {
public:
    Operand() = default;
    explicit Operand(T literal) : _literal(std::move(literal)) {}
    static Operand Bound(Variable* variable) {
        Operand operand;
        operand._variable = variable;
        return operand;
    }

    const T& Get() const { return _variable != nullptr ? std::get<T>(_variable->value) : _literal; }
    void Set(T value) {
        if (_variable != nullptr) {
            _variable->value = std::move(value);
        } else {
            _literal = std::move(value);
        }
    }
    bool IsBound() const { return _variable != nullptr; }
    Variable* BoundVariable() const { return _variable; }

    // The variable's key, or the literal as it reads in a text; for summaries.
    std::string Description() const {
        return _variable != nullptr ? _variable->key : FormatValue(VariableValue(_literal));
    }

private:
    T _literal{};
    Variable* _variable = nullptr;
};

using IntegerOperand = Operand<int>;
using FloatOperand = Operand<float>;
using TextOperand = Operand<std::string>;
using BoolOperand = Operand<bool>;

// An operand whose type follows another variable, as the compared or assigned value of the
// variable commands.
class ValueOperand {
public:
    ValueOperand() = default;
    explicit ValueOperand(VariableValue literal) : _literal(std::move(literal)) {}
    static ValueOperand Bound(Variable* variable) {
        ValueOperand operand;
        operand._variable = variable;
        return operand;
    }
    const VariableValue& Get() const { return _variable != nullptr ? _variable->value : _literal; }
    bool IsBound() const { return _variable != nullptr; }
    Variable* BoundVariable() const { return _variable; }
    std::string Description() const {
        if (_variable != nullptr) {
            return _variable->key;
        }
        if (TypeOf(_literal) != VariableType::Text) {
            return FormatValue(_literal);
        }
        std::string quoted(1, '"');
        AppendValue(quoted, _literal);
        quoted.push_back('"');
        return quoted;
    }

private:
    VariableValue _literal = 0;
    Variable* _variable = nullptr;
};

}  // namespace engine::flow
