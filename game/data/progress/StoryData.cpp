/*
 * Converts one story variable to and from its stored record of name, value and type number,
 * separated by ':'. Writing escapes the name and the value first, and reading splits at the raw
 * colons before it unescapes, so an escaped colon cannot be mistaken for a separator. TAB is
 * escaped too because progress_text joins whole records with it. The type numbers are part of the
 * stored data, so renumbering DataType would change the meaning of existing records.
 */
#include "game/data/progress/StoryData.h"

#include <array>
#include <vector>

#include "game/data/progress/ProgressTexts.h"

namespace talebound {

namespace {

// Indexed by the number of the DataType, so the order must follow the enum.
constexpr std::array<std::string_view, 4> TypeNames{"Int", "Float", "String", "Bool"};

// The characters the record format cannot hold as they are, and '%' itself.
void AppendEscaped(std::string& out, std::string_view text) {
    // '%' has to be escaped as well: a typed "%3A" is stored as "%253A" and reads back as "%3A"
    // instead of turning into ':'.
    for (char c : text) {
        switch (c) {
            case ':':
                out += "%3A";
                break;
            case '\t':
                out += "%09";
                break;
            case '%':
                out += "%25";
                break;
            default:
                out += c;
        }
    }
}

// Undoes AppendEscaped; any other '%' stays as written, so texts stored by older builds, which
// did not escape, read back unchanged.
std::string Unescaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // The test makes sure two characters follow the '%'; a '%' nearer the end is copied as it
        // is.
        if (text[i] == '%' && i + 2 < text.size()) {
            auto code = text.substr(i + 1, 2);
            if (code == "3A" || code == "3a") {
                out += ':';
                // Skips the two code characters, and the loop's own step passes the '%'. Decoded
                // output is not scanned again, so "%253A" gives "%3A" and stops there.
                i += 2;
                continue;
            }
            if (code == "09") {
                out += '\t';
                i += 2;
                continue;
            }
            if (code == "25") {
                out += '%';
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

}  // namespace

std::string_view DataTypeName(DataType type) {
    // at() throws std::out_of_range for a number outside the four kinds.
    return TypeNames.at(static_cast<size_t>(type));
}

// Name "a:b", value "5%" and type Int give "a%3Ab:5%25:0".
std::string StoryData::Serialize() const {
    std::string out;
    AppendEscaped(out, Name);
    out += ':';
    AppendEscaped(out, Value);
    out += ':';
    out += std::to_string(static_cast<int>(DataType));
    return out;
}

std::optional<StoryData> StoryData::Deserialize(std::string_view text) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (true) {
        size_t end = text.find(':', start);
        // Empty pieces are kept, unlike in progress_text, because a value may be empty: "name::2"
        // is a String variable with no text.
        pieces.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    // Pieces after the third are ignored.
    if (pieces.size() < 3) {
        return std::nullopt;
    }
    int type = 0;
    // The range check must come before the cast below, since the number is stored input and
    // DataTypeName relies on a valid kind.
    if (!progress_text::ParseDecimal(pieces[2], type) || type < 0 || type > 3) {
        return std::nullopt;
    }
    return StoryData{Unescaped(pieces[0]), Unescaped(pieces[1]),
                     static_cast<talebound::DataType>(type)};
}

std::string StoryData::ToString() const {
    std::string out = Name;
    out += ": ";
    out += Value;
    out += " (";
    out += DataTypeName(DataType);
    out += ')';
    return out;
}

talebound::DataType StoryData::GetDataType(engine::flow::VariableType kind) {
    switch (kind) {
        case engine::flow::VariableType::Integer:
            return talebound::DataType::Int;
        case engine::flow::VariableType::Text:
            return talebound::DataType::String;
        case engine::flow::VariableType::Float:
            return talebound::DataType::Float;
        default:
            return talebound::DataType::Bool;
    }
}

}  // namespace talebound
