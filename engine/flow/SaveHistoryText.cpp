#include "engine/flow/SaveManager.h"

#include <climits>
#include <cmath>

#include <fmt/format.h>

#include "engine/flow/JsonCursor.h"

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

Status SaveManager::SetHistoryText(std::string_view text) {
    ClearHistory();
    JsonCursor cursor(text);
    long long version = -1;
    std::deque<SavePointData> history;
    std::map<std::string, int, std::less<>> counts;
    std::string problem;
    auto fail = [&](std::string message) {
        if (problem.empty()) {
            problem = std::move(message);
        }
        return false;
    };
    auto readVariable = [&](SavePointData& point) {
        Variable variable;
        std::string typeName;
        JsonCursor::Scalar value;
        bool hasValue = false;
        bool ok = cursor.ReadObject([&](const std::string& key) {
            if (key == "key")
                return cursor.ReadString(variable.key);
            if (key == "type")
                return cursor.ReadString(typeName);
            if (key == "value") {
                hasValue = true;
                return cursor.ReadScalar(value);
            }
            return cursor.SkipValue();
        });
        if (!ok) {
            return false;
        }
        auto type = ParseVariableType(typeName);
        if (!type || !hasValue) {
            return fail(fmt::format("save point {}: variable {} has no type or no value", point.key,
                                    variable.key));
        }
        using Kind = JsonCursor::Scalar::Kind;
        variable.type = *type;
        bool fits = false;
        switch (*type) {
            case VariableType::Integer:
                fits = value.kind == Kind::Number && value.integral && value.integer >= INT_MIN &&
                       value.integer <= INT_MAX;
                if (fits)
                    variable.value = static_cast<int>(value.integer);
                break;
            case VariableType::Float:
                fits = value.kind == Kind::Number;
                if (fits)
                    variable.value = static_cast<float>(value.number);
                break;
            case VariableType::Text:
                fits = value.kind == Kind::String;
                if (fits)
                    variable.value = std::move(value.text);
                break;
            case VariableType::Bool:
                fits = value.kind == Kind::Bool;
                if (fits)
                    variable.value = value.boolean;
                break;
        }
        if (!fits) {
            return fail(fmt::format("save point {}: variable {} does not hold {}", point.key,
                                    variable.key, VariableTypeWithArticle(*type)));
        }
        point.variables.push_back(std::move(variable));
        return true;
    };
    auto readPoint = [&] {
        SavePointData point;
        int fields = 0;
        bool ok = cursor.ReadObject([&](const std::string& key) {
            if (key == "key")
                return ++fields, cursor.ReadString(point.key);
            if (key == "description")
                return cursor.ReadString(point.description);
            if (key == "flowchart")
                return ++fields, cursor.ReadString(point.flowchart);
            if (key == "block")
                return ++fields, cursor.ReadString(point.block);
            if (key == "command") {
                long long index = 0;
                if (!cursor.ReadInteger(index))
                    return false;
                point.commandIndex = static_cast<int>(index);
                return ++fields, true;
            }
            if (key == "variables")
                return cursor.ReadArray([&] { return readVariable(point); });
            return cursor.SkipValue();
        });
        if (!ok) {
            return false;
        }
        if (fields != 4) {
            return fail("a save point lacks its key, flowchart, block or command");
        }
        history.push_back(std::move(point));
        return true;
    };
    bool ok = cursor.ReadObject([&](const std::string& key) {
        if (key == "version")
            return cursor.ReadInteger(version);
        if (key == "savePoints")
            return cursor.ReadArray(readPoint);
        if (key == "executionCounts") {
            return cursor.ReadObject([&](const std::string& name) {
                long long count = 0;
                if (!cursor.ReadInteger(count))
                    return false;
                counts[name] = static_cast<int>(count);
                return true;
            });
        }
        return cursor.SkipValue();
    });
    if (!ok || !cursor.AtEnd()) {
        if (!problem.empty()) {
            return Error{"the save history is malformed: " + problem};
        }
        return Error{"the save history is not a JSON object: " +
                     (cursor.Error().empty() ? std::string("text after its end") : cursor.Error())};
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
