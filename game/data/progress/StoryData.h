#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/flow/Variable.h"

namespace talebound {

// The kinds of a story variable, with the numbers they are stored under.
enum class DataType { Int = 0, Float = 1, String = 2, Bool = 3 };

// "Int", "Float", "String", "Bool".
std::string_view DataTypeName(DataType type);

// One variable carried from a series into the next, stored as "{Name}:{Value}:{DataType}".
//
// A ':', a TAB or a '%' inside the name or the value is written as %3A, %09 or %25, so a name the
// player typed with a colon in it reads back as typed; texts without those characters are stored
// exactly as the plain format says.
struct StoryData {
    std::string Name;
    std::string Value;
    talebound::DataType DataType = talebound::DataType::Int;

    std::string Serialize() const;
    // None when the text is not a record: fewer than three pieces, or a type that is not one of
    // the four numbers.
    static std::optional<StoryData> Deserialize(std::string_view text);
    // "{Name}: {Value} ({type name})".
    std::string ToString() const;
    // Integer → Int, Text → String, Float → Float, anything else → Bool.
    static talebound::DataType GetDataType(engine::flow::VariableType kind);

    friend bool operator==(const StoryData&, const StoryData&) = default;
};

}  // namespace talebound
