/*
 * Writes the save history as JSON text and reads it back, putting off most of the decoding.
 * SetHistoryText checks the whole text but decodes only the latest save point; the older points
 * and the counts stay as elements of the parsed document until something needs them. HistoryText
 * decodes the waiting points first, then writes the counts by merging the waiting ones with later
 * changes. Points waiting in _unreadPoints from _unreadFrom on are older than those in _history,
 * and waiting counts must be in strict name order for the merge to work.
 */
#include "engine/flow/SaveManager.h"

#include <climits>
#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "engine/flow/Block.h"
#include "engine/flow/Flowchart.h"
#include "engine/json/SimdJson.h"

// The save history's text form, both ways.
namespace engine::flow {

namespace {

// Quotes, backslashes and control characters are escaped, and other bytes go out unchanged, so
// UTF-8 text stays as it is. The cast to unsigned char matters: where char is signed, a byte such
// as 0xC3 is negative and would pass for a control character.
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

// The cases follow the order of the variant's alternatives: int, float, string, then bool as the
// default. Reordering them in VariableValue would break this switch.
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
    // Brings the waiting points into _history, since the loop below writes only from there. The
    // counts need no such step, as AppendCounts reads them from either place.
    ReadDeferredPoints();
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
    AppendCounts(out);
    // A plain append, not a format string, so both braces are written: one closes executionCounts,
    // the other the root object.
    out += "}}";
    return out;
}

// In name order: the text's counts and the changes over them, merged.
void SaveManager::AppendCounts(std::string& out) const {
    bool first = true;
    auto append = [&](std::string_view name, int count) {
        if (!first) {
            out.push_back(',');
        }
        first = false;
        AppendJsonString(out, name);
        fmt::format_to(std::back_inserter(out), ":{}", count);
    };
    if (_unreadCounts.empty()) {
        for (const auto& [name, count] : _counts) {
            append(name, count);
        }
        return;
    }
    // Walks two sorted sequences side by side. With a:1, c:2 in the text and changes b:3, c:0, it
    // writes a:1, then b:3 because b sorts before c, and nothing for c, whose change replaces the
    // text's count and is not above 0.
    auto change = _countChanges.begin();
    auto appendChange = [&] {
        if (change->second > 0) {
            append(change->first, change->second);
        }
        ++change;
    };
    for (auto [name, count] : simdjson::dom::object(_unreadCounts.front())) {
        while (change != _countChanges.end() && change->first < name) {
            appendChange();
        }
        if (change != _countChanges.end() && change->first == name) {
            appendChange();
        } else {
            append(name, json::IntOf(count));
        }
    }
    // Changes whose names sort after the last one in the text are still left here.
    while (change != _countChanges.end()) {
        appendChange();
    }
}

namespace {

using json::Element;
using json::MemberOf;
using json::TextOf;

// What reading the history found wrong; the first problem only.
struct HistoryProblem {
    std::string message;
    // Returns false so that a check can report and fail in one return statement. Later messages
    // are dropped, keeping the one nearest the cause.
    bool Fail(std::string text) {
        if (message.empty()) {
            message = std::move(text);
        }
        return false;
    }
};

// A save point or a variable as the parsed text holds it: views into the document, checked but
// not copied, so that checking the older points of a history allocates nothing.
struct VariableView {
    std::string_view key;
    VariableType type = VariableType::Integer;
    Element value;
};
struct PointView {
    std::string_view key;
    std::string_view description;
    std::string_view flowchart;
    std::string_view block;
    int commandIndex = 0;
    // Empty when the point has no "variables" member, which is allowed and decodes to an empty
    // list.
    std::optional<Element> variables;
};

bool ReadText(const Element& value, std::string_view key, std::string_view& out,
              HistoryProblem& problem) {
    if (value.get_string().get(out) != simdjson::SUCCESS) {
        return problem.Fail(fmt::format("\"{}\" should be a text", key));
    }
    return true;
}

// The members a history's objects have. Told apart by length first: a history is mostly keys,
// and a restore checks every one of them.
enum class Field { Key, Type, Value, Description, Flowchart, Block, Command, Variables, Other };
Field FieldOf(std::string_view key) {
    // The length leaves at most two candidates: "value" and "block" both have five letters, so
    // both are compared. A new member needs its name under the case of its length, or it falls to
    // Other and is ignored by the readers.
    switch (key.size()) {
        case 3:
            return key == "key" ? Field::Key : Field::Other;
        case 4:
            return key == "type" ? Field::Type : Field::Other;
        case 5:
            return key == "value" ? Field::Value : key == "block" ? Field::Block : Field::Other;
        case 7:
            return key == "command" ? Field::Command : Field::Other;
        case 9:
            return key == "flowchart"   ? Field::Flowchart
                   : key == "variables" ? Field::Variables
                                        : Field::Other;
        case 11:
            return key == "description" ? Field::Description : Field::Other;
        default:
            return Field::Other;
    }
}

// Guards the conversions in ValueOf. An Integer must be written as a whole number within int's
// range, so 2147483648 is refused where int has 32 bits, and so is 1.0. A Float takes any number,
// since a whole float may be written without a fraction.
bool HoldsType(const Element& value, VariableType type) {
    switch (type) {
        case VariableType::Integer:
            return value.is_int64() && int64_t(value) >= INT_MIN && int64_t(value) <= INT_MAX;
        case VariableType::Float:
            return value.is_number();
        case VariableType::Text:
            return value.is_string();
        case VariableType::Bool:
            return value.is_bool();
    }
    return false;
}

// Call only after HoldsType accepted the same value and type: the conversions here do not check,
// and the narrowing to int relies on the range test made there.
VariableValue ValueOf(const Element& value, VariableType type) {
    switch (type) {
        case VariableType::Integer:
            return static_cast<int>(int64_t(value));
        case VariableType::Float:
            return static_cast<float>(json::NumberOf(value));
        case VariableType::Text:
            return std::string(std::string_view(value));
        case VariableType::Bool:
            return bool(value);
    }
    return 0;
}

bool ReadVariable(const Element& entry, std::string_view pointKey, VariableView& variable,
                  HistoryProblem& problem) {
    if (!entry.is_object()) {
        return problem.Fail(fmt::format("save point {}: a variable is not an object", pointKey));
    }
    std::string_view typeName;
    // Held back until the loop ends, because the type that decides whether the value fits may come
    // after it in the object.
    std::optional<Element> value;
    // One pass over the members, the last of a repeated key winning.
    for (auto [key, member] : simdjson::dom::object(entry)) {
        switch (FieldOf(key)) {
            case Field::Key:
                if (!ReadText(member, key, variable.key, problem)) {
                    return false;
                }
                break;
            case Field::Type:
                if (!ReadText(member, key, typeName, problem)) {
                    return false;
                }
                break;
            case Field::Value:
                value = member;
                break;
            default:
                break;
        }
    }
    auto type = ParseVariableType(typeName);
    if (!type || !value) {
        return problem.Fail(fmt::format("save point {}: variable {} has no type or no value",
                                        pointKey, variable.key));
    }
    variable.type = *type;
    variable.value = *value;
    if (!HoldsType(*value, *type)) {
        return problem.Fail(fmt::format("save point {}: variable {} does not hold {}", pointKey,
                                        variable.key, VariableTypeWithArticle(*type)));
    }
    return true;
}

bool ReadPoint(const Element& entry, PointView& point, HistoryProblem& problem) {
    if (!entry.is_object()) {
        return problem.Fail("a save point is not an object");
    }
    bool hasKey = false, hasFlowchart = false, hasBlock = false;
    // The command and the variables are only noted in the loop and checked after it. Their
    // messages name the point by its key, which may stand later in the object than they do.
    std::optional<Element> command;
    for (auto [key, member] : simdjson::dom::object(entry)) {
        bool ok = true;
        switch (FieldOf(key)) {
            case Field::Key:
                ok = ReadText(member, key, point.key, problem);
                hasKey = true;
                break;
            case Field::Description:
                ok = ReadText(member, key, point.description, problem);
                break;
            case Field::Flowchart:
                ok = ReadText(member, key, point.flowchart, problem);
                hasFlowchart = true;
                break;
            case Field::Block:
                ok = ReadText(member, key, point.block, problem);
                hasBlock = true;
                break;
            case Field::Command:
                command = member;
                break;
            case Field::Variables:
                point.variables = member;
                break;
            default:
                break;
        }
        if (!ok) {
            return false;
        }
    }
    // The description and the variables may be missing; these four may not. Unknown members were
    // passed over above.
    if (!hasKey || !hasFlowchart || !hasBlock || !command) {
        return problem.Fail("a save point lacks its key, flowchart, block or command");
    }
    if (!json::FitsInt(*command)) {
        return problem.Fail(
            fmt::format("save point {}: \"command\" should be a whole number", point.key));
    }
    point.commandIndex = json::IntOf(*command);
    if (point.variables) {
        if (!point.variables->is_array()) {
            return problem.Fail(
                fmt::format("save point {}: \"variables\" should be a list", point.key));
        }
        // Each view is thrown away after its check. Decode reads the variables again when the
        // point is really needed.
        for (Element item : simdjson::dom::array(*point.variables)) {
            VariableView variable;
            if (!ReadVariable(item, point.key, variable, problem)) {
                return false;
            }
        }
    }
    return true;
}

// A checked point as the history keeps it.
SavePointData Decode(const PointView& view) {
    SavePointData point;
    point.key = std::string(view.key);
    point.description = std::string(view.description);
    point.flowchart = std::string(view.flowchart);
    point.block = std::string(view.block);
    point.commandIndex = view.commandIndex;
    if (view.variables) {
        simdjson::dom::array list(*view.variables);
        point.variables.reserve(list.size());
        // The list has already passed ReadPoint, so reading it again cannot fail; the result and
        // the problem are ignored for that reason.
        HistoryProblem unused;
        for (Element item : list) {
            VariableView variable;
            (void)ReadVariable(item, view.key, variable, unused);
            point.variables.push_back(Variable{std::string(variable.key), variable.type,
                                               ValueOf(variable.value, variable.type)});
        }
    }
    return point;
}

// Takes only elements that ReadPoint accepted before, as those SetHistoryText keeps. The view is
// rebuilt because only the element was stored, and a failure here would go unnoticed.
SavePointData DecodePoint(const Element& entry) {
    PointView view;
    HistoryProblem unused;
    (void)ReadPoint(entry, view, unused);
    return Decode(view);
}

}  // namespace

int SaveManager::NumSavePoints() const {
    // Counts points without decoding them. With 5 waiting elements, _unreadFrom at 2 and 1 decoded
    // point, the history has 5 - 2 + 1 = 4.
    return static_cast<int>(_unreadPoints.size() - _unreadFrom + _history.size());
}

void SaveManager::ReadDeferredPoints() const {
    // Oldest last, each to the front.
    for (std::size_t i = _unreadPoints.size(); i > _unreadFrom; --i) {
        _history.push_front(DecodePoint(_unreadPoints[i - 1]));
    }
    // Emptied so that a second call adds nothing and NumSavePoints does not count these points
    // twice.
    _unreadPoints.clear();
    _unreadFrom = 0;
}

namespace {
// Counts as the text holds them, in strict name order (as the history writes them), or nothing
// for a text whose counts are out of order or repeat a name.
bool InNameOrder(const Element& counts) {
    std::string_view previous;
    bool first = true;
    for (auto [name, count] : simdjson::dom::object(counts)) {
        // Strictly less, so a repeated name fails as well as one out of order.
        if (!first && !(previous < name)) {
            return false;
        }
        first = false;
        previous = name;
    }
    return true;
}
}  // namespace

void SaveManager::ReadDeferredCounts() const {
    if (_unreadCounts.empty()) {
        return;
    }
    for (auto [name, count] : simdjson::dom::object(_unreadCounts.front())) {
        // Written in name order, so each goes at the end: no search per name.
        if (_counts.empty() || _counts.rbegin()->first < name) {
            _counts.emplace_hint(_counts.end(), std::string(name), json::IntOf(count));
            continue;
        }
        // Reached only by names out of order or repeated. For b:1, a:2, b:3 the first b is
        // appended, a is inserted before it, and the second b overwrites the first, leaving a:2,
        // b:3.
        auto at = _counts.lower_bound(name);
        if (at != _counts.end() && at->first == name) {
            at->second = json::IntOf(count);
        } else {
            _counts.emplace_hint(at, std::string(name), json::IntOf(count));
        }
    }
    // Changes come after the text's counts because they are newer. One of 0 or less removes the
    // name, just as AddSavePoint does when no counts are waiting.
    for (const auto& [name, count] : _countChanges) {
        if (count > 0) {
            _counts[name] = count;
        } else {
            _counts.erase(name);
        }
    }
    _unreadCounts.clear();
    _countChanges.clear();
}

// Sets the counts of the blocks the flowchart still has and skips other names. It touches only
// names in the history, so blocks must be reset beforehand. The result is false if a block was
// given a count of 0 or less, as the history then holds an entry that the next save point might
// drop.
bool SaveManager::ApplyCounts(Flowchart& flowchart) const {
    // A block the history counts 0 times or fewer is dropped from it when its count is taken
    // again: only then do the history and the blocks differ.
    bool mirrored = true;
    auto apply = [&](std::string_view name, int count) {
        if (Block* counted = flowchart.FindBlock(name)) {
            counted->SetExecutionCount(count);
            mirrored = mirrored && count > 0;
        }
    };
    if (_unreadCounts.empty()) {
        for (const auto& [name, count] : _counts) {
            apply(name, count);
        }
        return mirrored;
    }
    for (auto [name, count] : simdjson::dom::object(_unreadCounts.front())) {
        // A changed name is left to the loop below, so the older count neither reaches the block
        // nor affects the result. With intro:2 in the text and a change intro:3, the block gets 3
        // only.
        if (_countChanges.find(name) == _countChanges.end()) {
            apply(name, json::IntOf(count));
        }
    }
    for (const auto& [name, count] : _countChanges) {
        // A change of 0 or less dropped the block: it keeps the count of 0 the reset gave it.
        if (count > 0) {
            apply(name, count);
        }
    }
    return mirrored;
}

// Read through the JSON library's document, which validates the whole text (escapes, UTF-8,
// nesting) before anything is taken from it; every save point and count is checked, but only the
// latest point is decoded.
Status SaveManager::SetHistoryText(std::string_view text) {
    // Comes before parsing, because the waiting elements are views into the document parsed
    // earlier. It also means that a text refused below leaves an empty history, not the previous
    // one.
    ClearHistory();
    // Ample for the text HistoryText writes, which nests five deep: the root, the list of points,
    // a point, its list of variables and a variable.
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
    // Stays -1 when the version is missing or not a whole number, which the range check further
    // down refuses.
    long long version = -1;
    if (auto given = MemberOf(root, "version"); given && given->is_int64()) {
        version = int64_t(*given);
    }
    // Collected locally and handed to the members only after every check has passed, so a failure
    // halfway leaves no points behind.
    std::vector<Element> points;
    HistoryProblem problem;
    bool ok = true;
    if (auto list = MemberOf(root, "savePoints")) {
        if (!list->is_array()) {
            ok = problem.Fail("\"savePoints\" should be a list");
        } else {
            simdjson::dom::array entries(*list);
            points.reserve(entries.size());
            for (Element entry : entries) {
                PointView view;
                if (!(ok = ReadPoint(entry, view, problem))) {
                    break;
                }
                points.push_back(entry);
            }
        }
    }
    std::optional<Element> counts;
    // Skipped once a save point has failed, since the outcome is already settled. A text without
    // counts is accepted.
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
            }
            counts = *given;
        }
    }
    if (!ok) {
        return Error{"the save history is malformed: " + problem.message};
    }
    // Checked after the structure, so a text that is both malformed and of an unsupported version
    // is reported as malformed.
    if (version < 1 || version > FormatVersion) {
        return Error{
            fmt::format("the save history has format version {}; this build reads up to {}",
                        version, FormatVersion)};
    }
    if (!points.empty()) {
        // The latest point is decoded now because AddSavePoint looks at _history.back() to tell
        // which chapter the history belongs to. It is then taken off the list so that it is not
        // counted twice: three points become one in _history and two waiting.
        _history.push_back(DecodePoint(points.back()));
        points.pop_back();
    }
    _unreadPoints = std::move(points);
    if (counts) {
        // Must be stored before the order check, because ReadDeferredCounts takes the counts from
        // here.
        _unreadCounts.push_back(*counts);
        if (!InNameOrder(*counts)) {
            // Decoded now, so that the counts left pending are always in name order.
            ReadDeferredCounts();
        }
    }
    return Status::Success();
}

}  // namespace engine::flow
