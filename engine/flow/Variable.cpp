/*
 * Turns variable types into their names and back, makes default values and writes values as text.
 * A type's number is also the index of its alternative in the variant, so the enum and the variant
 * must list the four kinds in the same order.
 */
#include "engine/flow/Variable.h"

#include <fmt/format.h>

namespace engine::flow {

std::string_view VariableTypeName(VariableType type) {
    switch (type) {
        case VariableType::Integer:
            return "integer";
        case VariableType::Float:
            return "float";
        case VariableType::Text:
            return "text";
        case VariableType::Bool:
            return "bool";
    }
    // Only a number outside the four enumerators gets here.
    return "integer";
}

std::string_view VariableTypeWithArticle(VariableType type) {
    switch (type) {
        case VariableType::Integer:
            return "an integer";
        case VariableType::Float:
            return "a float";
        case VariableType::Text:
            return "a text";
        case VariableType::Bool:
            return "a bool";
    }
    return "an integer";
}

std::optional<VariableType> ParseVariableType(std::string_view name) {
    // The match is exact, case included: "Integer" yields nullopt.
    if (name == "integer")
        return VariableType::Integer;
    if (name == "float")
        return VariableType::Float;
    if (name == "text")
        return VariableType::Text;
    if (name == "bool")
        return VariableType::Bool;
    return std::nullopt;
}

VariableType TypeOf(const VariableValue& value) {
    // A value holding a std::string has index 2, which is Text.
    return static_cast<VariableType>(value.index());
}

VariableValue DefaultValue(VariableType type) {
    switch (type) {
        case VariableType::Integer:
            // The type of the returned expression picks the variant's alternative. A plain 0 in
            // the Float case would store an int, and AsFloat would then throw.
            return 0;
        case VariableType::Float:
            return 0.0f;
        case VariableType::Text:
            return std::string();
        case VariableType::Bool:
            return false;
    }
    return 0;
}

void AppendValue(std::string& out, const VariableValue& value) {
    // The cases are variant indices, and each std::get must name the type at its index. The text
    // goes after what the buffer already holds.
    switch (value.index()) {
        case 0:
            fmt::format_to(std::back_inserter(out), "{}", std::get<int>(value));
            break;
        case 1:
            fmt::format_to(std::back_inserter(out), "{}", std::get<float>(value));
            break;
        case 2:
            out += std::get<std::string>(value);
            break;
        case 3:
            out += std::get<bool>(value) ? "True" : "False";
            break;
    }
}

std::string FormatValue(const VariableValue& value) {
    std::string out;
    AppendValue(out, value);
    return out;
}

}  // namespace engine::flow
