#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace engine::flow {

// The four kinds of flowchart variable. The numbers are those the game stores variables under.
enum class VariableType { Integer = 0, Float = 1, Text = 2, Bool = 3 };

using VariableValue = std::variant<int, float, std::string, bool>;

// "integer", "float", "text" or "bool": the names the chapter format uses.
std::string_view VariableTypeName(VariableType type);
std::optional<VariableType> ParseVariableType(std::string_view name);
// The name with its article, for messages: "an integer", "a float", "a text", "a bool".
std::string_view VariableTypeWithArticle(VariableType type);
VariableType TypeOf(const VariableValue& value);
VariableValue DefaultValue(VariableType type);

// How a value reads inside a text: integers in decimal, floats in their shortest form with a
// decimal point ("0.5", "2"), bools as "True" or "False", texts as they are.
std::string FormatValue(const VariableValue& value);
void AppendValue(std::string& out, const VariableValue& value);

// One named, typed value of a flowchart. Its type never changes after loading.
struct Variable {
    std::string key;
    VariableType type = VariableType::Integer;
    VariableValue value = 0;

    int AsInt() const { return std::get<int>(value); }
    float AsFloat() const { return std::get<float>(value); }
    const std::string& AsText() const { return std::get<std::string>(value); }
    bool AsBool() const { return std::get<bool>(value); }
};

}  // namespace engine::flow
