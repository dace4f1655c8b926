#include "engine/flow/SaveManager.h"

#include <climits>
#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "engine/json/SimdJson.h"

// The save history's text form, both ways.
namespace engine::flow {

namespace {

void AppendJsonString(std::string& out, std::string_view text) {
    out.push_back('"');
    for (char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    fmt::format_to(std::back_inserter(out), "\\u{:04x}",
                                   static_cast<unsigned char>(c));
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
}

void AppendJsonValue(std::string& out, const VariableValue& value) {
    switch (value.index()) {
        case 0:
            fmt::format_to(std::back_inserter(out), "{}", std::get<int>(value));
            break;
        case 1: {
            float f = std::get<float>(value);
            // JSON has no infinities or NaN; such a value is saved as 0.
            fmt::format_to(std::back_inserter(out), "{}", std::isfinite(f) ? f : 0.0f);
            break;
        }
        case 2:
            AppendJsonString(out, std::get<std::string>(value));
            break;
        default:
            out += std::get<bool>(value) ? "true" : "false";
            break;
    }
}

}  // namespace

// Written by hand rather than through a JSON tree: saving happens at every save point, and the
// tree costs several times the text it makes.
std::string SaveManager::HistoryText() const {
    std::string out;
    out.reserve(256 + _history.size() * 160 + _counts.size() * 24);
    fmt::format_to(std::back_inserter(out), "{{\"version\":{},\"savePoints\":[", FormatVersion);
    bool firstPoint = true;
    for (const auto& point : _history) {
        out += firstPoint ? "{\"key\":" : ",{\"key\":";
        firstPoint = false;
        AppendJsonString(out, point.key);
        out += ",\"description\":";
        AppendJsonString(out, point.description);
        out += ",\"flowchart\":";
        AppendJsonString(out, point.flowchart);
        out += ",\"block\":";
        AppendJsonString(out, point.block);
        fmt::format_to(std::back_inserter(out), ",\"command\":{},\"variables\":[",
                       point.commandIndex);
        bool firstVariable = true;
        for (const auto& variable : point.variables) {
            out += firstVariable ? "{\"key\":" : ",{\"key\":";
            firstVariable = false;
            AppendJsonString(out, variable.key);
            out += ",\"type\":";
            AppendJsonString(out, VariableTypeName(variable.type));
            out += ",\"value\":";
            AppendJsonValue(out, variable.value);
            out.push_back('}');
        }
        out += "]}";
    }
    out += "],\"executionCounts\":{";
    bool firstCount = true;
    for (const auto& [name, count] : _counts) {
        if (!firstCount) {
            out.push_back(',');
        }
        firstCount = false;
        AppendJsonString(out, name);
        fmt::format_to(std::back_inserter(out), ":{}", count);
    }
    out += "}}";
    return out;
}

namespace {

using json::Element;
using json::MemberOf;
using json::TextOf;

// What reading the history found wrong; the first problem only.
struct HistoryProblem {
    std::string message;
    bool Fail(std::string text) {
        if (message.empty()) {
            message = std::move(text);
        }
        return false;
    }
};

bool ReadText(const Element& value, std::string_view key, std::string& out,
              HistoryProblem& problem) {
    auto text = TextOf(value);
    if (!text) {
        return problem.Fail(fmt::format("\"{}\" should be a text", key));
    }
    out = std::string(*text);
    return true;
}

bool ReadVariable(const Element& entry, const SavePointData& point, Variable& variable,
                  HistoryProblem& problem) {
    if (!entry.is_object()) {
        return problem.Fail(fmt::format("save point {}: a variable is not an object", point.key));
    }
    std::string typeName;
    std::optional<Element> value;
    // One pass over the members, the last of a repeated key winning.
    for (auto [key, member] : simdjson::dom::object(entry)) {
        if (key == "key") {
            if (!ReadText(member, key, variable.key, problem)) {
                return false;
            }
        } else if (key == "type") {
            if (!ReadText(member, key, typeName, problem)) {
                return false;
            }
        } else if (key == "value") {
            value = member;
        }
    }
    auto type = ParseVariableType(typeName);
    if (!type || !value) {
        return problem.Fail(fmt::format("save point {}: variable {} has no type or no value",
                                        point.key, variable.key));
    }
    variable.type = *type;
    bool fits = false;
    switch (*type) {
        case VariableType::Integer:
            fits = value->is_int64() && int64_t(*value) >= INT_MIN && int64_t(*value) <= INT_MAX;
            if (fits)
                variable.value = static_cast<int>(int64_t(*value));
            break;
        case VariableType::Float:
            fits = value->is_number();
            if (fits)
                variable.value = static_cast<float>(json::NumberOf(*value));
            break;
        case VariableType::Text:
            fits = value->is_string();
            if (fits)
                variable.value = std::string(std::string_view(*value));
            break;
        case VariableType::Bool:
            fits = value->is_bool();
            if (fits)
                variable.value = bool(*value);
            break;
    }
    if (!fits) {
        return problem.Fail(fmt::format("save point {}: variable {} does not hold {}", point.key,
                                        variable.key, VariableTypeWithArticle(*type)));
    }
    return true;
}

bool ReadPoint(const Element& entry, SavePointData& point, HistoryProblem& problem) {
    if (!entry.is_object()) {
        return problem.Fail("a save point is not an object");
    }
    bool hasKey = false, hasFlowchart = false, hasBlock = false;
    std::optional<Element> command;
    std::optional<Element> variables;
    for (auto [key, member] : simdjson::dom::object(entry)) {
        bool ok = true;
        if (key == "key") {
            ok = ReadText(member, key, point.key, problem);
            hasKey = true;
        } else if (key == "description") {
            ok = ReadText(member, key, point.description, problem);
        } else if (key == "flowchart") {
            ok = ReadText(member, key, point.flowchart, problem);
            hasFlowchart = true;
        } else if (key == "block") {
            ok = ReadText(member, key, point.block, problem);
            hasBlock = true;
        } else if (key == "command") {
            command = member;
        } else if (key == "variables") {
            variables = member;
        }
        if (!ok) {
            return false;
        }
    }
    if (!hasKey || !hasFlowchart || !hasBlock || !command) {
        return problem.Fail("a save point lacks its key, flowchart, block or command");
    }
    if (!json::FitsInt(*command)) {
        return problem.Fail(
            fmt::format("save point {}: \"command\" should be a whole number", point.key));
    }
    point.commandIndex = json::IntOf(*command);
    if (variables) {
        if (!variables->is_array()) {
            return problem.Fail(
                fmt::format("save point {}: \"variables\" should be a list", point.key));
        }
        simdjson::dom::array list(*variables);
        point.variables.reserve(list.size());
        for (Element item : list) {
            Variable variable;
            if (!ReadVariable(item, point, variable, problem)) {
                return false;
            }
            point.variables.push_back(std::move(variable));
        }
    }
    return true;
}

}  // namespace

// Read through the JSON library's document, which validates the whole text (escapes, UTF-8,
// nesting) before anything is taken from it.
Status SaveManager::SetHistoryText(std::string_view text) {
    ClearHistory();
    constexpr std::size_t MaxNesting = 64;
    if (!_parser) {
        _parser = std::make_unique<json::Parser>(MaxNesting);
    }
    auto document = _parser->Parse(text);
    if (!document) {
        using Kind = json::ParseFailure::Kind;
        const auto& failure = document.GetError();
        std::string why = failure.kind == Kind::TooDeep        ? "nesting too deep"
                          : failure.kind == Kind::TextAfterEnd ? "text after its end"
                          : failure.kind == Kind::BrokenText
                              ? "a text with a broken escape or a lone surrogate"
                              : failure.message;
        return Error{"the save history is not a JSON object: " + why};
    }
    Element root = *document;
    if (!root.is_object()) {
        return Error{"the save history is not a JSON object"};
    }
    long long version = -1;
    if (auto given = MemberOf(root, "version"); given && given->is_int64()) {
        version = int64_t(*given);
    }
    std::deque<SavePointData> history;
    std::map<std::string, int, std::less<>> counts;
    HistoryProblem problem;
    bool ok = true;
    if (auto points = MemberOf(root, "savePoints")) {
        if (!points->is_array()) {
            ok = problem.Fail("\"savePoints\" should be a list");
        } else {
            for (Element entry : simdjson::dom::array(*points)) {
                SavePointData point;
                if (!(ok = ReadPoint(entry, point, problem))) {
                    break;
                }
                history.push_back(std::move(point));
            }
        }
    }
    if (auto given = MemberOf(root, "executionCounts"); ok && given) {
        if (!given->is_object()) {
            ok = problem.Fail("\"executionCounts\" should be an object");
        } else {
            for (auto [name, count] : simdjson::dom::object(*given)) {
                if (!json::FitsInt(count)) {
                    ok = problem.Fail(
                        fmt::format("the count of block {} is not a whole number", name));
                    break;
                }
                // Written in name order, so each goes at the end: no search per name.
                if (counts.empty() || counts.rbegin()->first < name) {
                    counts.emplace_hint(counts.end(), std::string(name), json::IntOf(count));
                    continue;
                }
                auto at = counts.lower_bound(name);
                if (at != counts.end() && at->first == name) {
                    at->second = json::IntOf(count);
                } else {
                    counts.emplace_hint(at, std::string(name), json::IntOf(count));
                }
            }
        }
    }
    if (!ok) {
        return Error{"the save history is malformed: " + problem.message};
    }
    if (version < 1 || version > FormatVersion) {
        return Error{
            fmt::format("the save history has format version {}; this build reads up to {}",
                        version, FormatVersion)};
    }
    _history = std::move(history);
    _counts = std::move(counts);
    return Status::Success();
}

}  // namespace engine::flow
