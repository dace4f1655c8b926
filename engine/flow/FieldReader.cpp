#include "engine/flow/FieldReader.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/flow/Flowchart.h"
#include "engine/flow/TextTags.h"
#include "engine/json/SimdJson.h"

namespace engine::flow {

using Json = json::Element;
using json::Excerpt;

FieldReader::FieldReader(const Json& fields, Flowchart& flowchart, LoadReport& report,
                         Diagnostic place)
    : _flowchart(&flowchart), _report(&report), _place(std::move(place)), _fields(fields, *this) {}

FieldReader::FieldReader(const Json& fields, const json::Member* members, std::size_t count,
                         Flowchart& flowchart, LoadReport& report, Diagnostic place)
    : _flowchart(&flowchart),
      _report(&report),
      _place(std::move(place)),
      _fields(fields, members, count, *this) {}

void FieldReader::Problem(std::string message) {
    Diagnostic d = _place;
    d.message = std::move(message);
    _report->problems.push_back(std::move(d));
    ++_problems;
}

void FieldReader::WrongType(std::string_view field, std::string_view expected, const Json& found) {
    Problem(fmt::format("field \"{}\" should be {}, not {}", field, expected, Excerpt(found)));
}

void FieldReader::WrongItem(std::string_view field, std::size_t /*index*/,
                            std::string_view expected, const Json& found) {
    Problem(fmt::format("field \"{}\" holds {}, which is not {}", field, Excerpt(found), expected));
}

bool FieldReader::Has(std::string_view name) const {
    return _fields.Has(name);
}

FieldReader::~FieldReader() = default;

void FieldReader::MarkAllRead() {
    _fields.MarkAllRead();
}

const nlohmann::json& FieldReader::Raw() {
    _fields.MarkAllRead();
    if (!_tree) {
        // The element came out of a parsed document, so its minified text always parses.
        _tree = std::make_unique<nlohmann::json>(
            nlohmann::json::parse(simdjson::minify(_fields.Object())));
    }
    return *_tree;
}

bool FieldReader::AnyUnread() const {
    return !_fields.AllReadBut("type");
}

std::vector<std::string> FieldReader::UnreadFields() const {
    std::vector<std::string> unread = _fields.UnreadFields();
    std::erase(unread, "type");
    return unread;
}

std::string FieldReader::Text(std::string_view name, std::string_view defaultValue) {
    auto text = _fields.Text(name);
    return text ? std::move(*text) : std::string(defaultValue);
}

void FieldReader::CheckStoryText(std::string_view name, const std::string& text) {
    for (const auto& problem : CheckTextTags(text)) {
        Problem(fmt::format("field \"{}\": {}", name, problem));
    }
    ForEachVariableReference(text, [&](std::string_view key) {
        if (_flowchart->FindVariable(key) == nullptr) {
            Problem(fmt::format("field \"{}\" uses the undefined variable {{${}}}", name, key));
        }
    });
}

std::string FieldReader::StoryText(std::string_view name, std::string_view defaultValue) {
    std::string text = Text(name, defaultValue);
    // Custom tags are replaced before the text is typed, so check what the player will get.
    if (_flowchart->Tags().Any()) {
        CheckStoryText(name, _flowchart->Tags().Apply(text));
    } else {
        CheckStoryText(name, text);
    }
    return text;
}

int FieldReader::Int(std::string_view name, int defaultValue) {
    return _fields.Int(name).value_or(defaultValue);
}

float FieldReader::Float(std::string_view name, float defaultValue) {
    return _fields.Float(name).value_or(defaultValue);
}

bool FieldReader::Bool(std::string_view name, bool defaultValue) {
    return _fields.Bool(name).value_or(defaultValue);
}

std::vector<std::string> FieldReader::TextList(std::string_view name) {
    auto field = _fields.Find(name);
    if (!field) {
        return {};
    }
    if (!field->is_array()) {
        Problem(fmt::format("field \"{}\" should be a list of texts", name));
        return {};
    }
    return _fields.TextList(name).value_or(std::vector<std::string>{});
}

namespace {

bool Matches(const Json& value, VariableType type) {
    switch (type) {
        case VariableType::Integer:
            return json::IsWhole(value);
        case VariableType::Float:
            return value.is_number();
        case VariableType::Text:
            return value.is_string();
        case VariableType::Bool:
            return value.is_bool();
    }
    return false;
}

VariableValue Read(const Json& value, VariableType type) {
    switch (type) {
        case VariableType::Integer:
            return json::IntOf(value);
        case VariableType::Float:
            return static_cast<float>(json::NumberOf(value));
        case VariableType::Text:
            return std::string(std::string_view(value));
        case VariableType::Bool:
            return bool(value);
    }
    return 0;
}

}  // namespace

ValueOperand FieldReader::Value(std::string_view name, VariableType type) {
    auto field = _fields.Find(name);
    if (!field) {
        return ValueOperand(DefaultValue(type));
    }
    if (field->is_object()) {
        auto key = json::MemberOf(*field, "variable");
        if (!key || !key->is_string()) {
            Problem(fmt::format("field \"{}\" should be {} or {{\"variable\": KEY}}", name,
                                VariableTypeWithArticle(type)));
            return ValueOperand(DefaultValue(type));
        }
        std::string_view keyText(*key);
        Variable* variable = _flowchart->FindVariable(keyText);
        if (variable == nullptr) {
            Problem(fmt::format("field \"{}\" uses the undefined variable {}", name, keyText));
            return ValueOperand(DefaultValue(type));
        }
        if (variable->type != type) {
            Problem(fmt::format("field \"{}\" needs {} variable, but {} is {}", name,
                                VariableTypeWithArticle(type), variable->key,
                                VariableTypeWithArticle(variable->type)));
            return ValueOperand(DefaultValue(type));
        }
        return ValueOperand::Bound(variable);
    }
    if (!Matches(*field, type)) {
        Problem(fmt::format("field \"{}\" should be {}, not {}", name,
                            VariableTypeWithArticle(type), Excerpt(*field)));
        return ValueOperand(DefaultValue(type));
    }
    if (type == VariableType::Integer && !json::FitsInt(*field)) {
        Problem(fmt::format("field \"{}\" holds {}, outside the integers' range ({})", name,
                            Excerpt(*field), json::IntRangeText));
        return ValueOperand(DefaultValue(type));
    }
    return ValueOperand(Read(*field, type));
}

namespace {
template <typename T>
Operand<T> ToOperand(const ValueOperand& value, T fallback) {
    if (value.IsBound()) {
        return Operand<T>::Bound(value.BoundVariable());
    }
    if (const T* literal = std::get_if<T>(&value.Get())) {
        return Operand<T>(*literal);
    }
    return Operand<T>(std::move(fallback));
}
}  // namespace

IntegerOperand FieldReader::IntegerOp(std::string_view name, int defaultValue) {
    if (!Has(name)) {
        _fields.MarkRead(name);
        return IntegerOperand(defaultValue);
    }
    return ToOperand<int>(Value(name, VariableType::Integer), defaultValue);
}

FloatOperand FieldReader::FloatOp(std::string_view name, float defaultValue) {
    if (!Has(name)) {
        _fields.MarkRead(name);
        return FloatOperand(defaultValue);
    }
    return ToOperand<float>(Value(name, VariableType::Float), defaultValue);
}

TextOperand FieldReader::TextOp(std::string_view name, std::string_view defaultValue) {
    if (!Has(name)) {
        _fields.MarkRead(name);
        return TextOperand(std::string(defaultValue));
    }
    return ToOperand<std::string>(Value(name, VariableType::Text), std::string(defaultValue));
}

BoolOperand FieldReader::BoolOp(std::string_view name, bool defaultValue) {
    if (!Has(name)) {
        _fields.MarkRead(name);
        return BoolOperand(defaultValue);
    }
    return ToOperand<bool>(Value(name, VariableType::Bool), defaultValue);
}

Variable* FieldReader::VariableRef(std::string_view name,
                                   std::initializer_list<VariableType> allowed, bool required) {
    auto field = _fields.Find(name);
    if (!field) {
        if (required) {
            Problem(fmt::format("field \"{}\" must name a variable", name));
        }
        return nullptr;
    }
    if (!field->is_string()) {
        Problem(fmt::format("field \"{}\" should name a variable, not {}", name, Excerpt(*field)));
        return nullptr;
    }
    Variable* variable = _flowchart->FindVariable(std::string_view(*field));
    if (variable == nullptr) {
        Problem(fmt::format("field \"{}\" names the undefined variable {}", name,
                            std::string_view(*field)));
        return nullptr;
    }
    if (allowed.size() > 0) {
        bool fits = false;
        std::string names;
        for (VariableType type : allowed) {
            fits = fits || type == variable->type;
            names += names.empty() ? std::string(VariableTypeWithArticle(type))
                                   : " or " + std::string(VariableTypeName(type));
        }
        if (!fits) {
            Problem(fmt::format("field \"{}\" needs {} variable, but {} is {}", name, names,
                                variable->key, VariableTypeWithArticle(variable->type)));
            return nullptr;
        }
    }
    return variable;
}

Block* FieldReader::BlockRef(std::string_view name, bool required) {
    auto field = _fields.Find(name);
    if (!field || (field->is_string() && std::string_view(*field).empty())) {
        if (required) {
            Problem(fmt::format("field \"{}\" must name a target block", name));
        }
        return nullptr;
    }
    if (!field->is_string()) {
        Problem(fmt::format("field \"{}\" should name a block, not {}", name, Excerpt(*field)));
        return nullptr;
    }
    Block* block = _flowchart->FindBlock(std::string_view(*field));
    if (block == nullptr) {
        Problem(fmt::format("target block \"{}\" does not exist", std::string_view(*field)));
    }
    return block;
}

Character* FieldReader::CharacterRef(std::string_view name, bool required) {
    auto field = _fields.Find(name);
    if (!field) {
        if (required) {
            Problem(fmt::format("field \"{}\" must name a character", name));
        }
        return nullptr;
    }
    if (!field->is_string()) {
        Problem(fmt::format("field \"{}\" should name a character, not {}", name, Excerpt(*field)));
        return nullptr;
    }
    Character* character = _flowchart->FindCharacter(std::string_view(*field));
    if (character == nullptr) {
        Problem(fmt::format("character \"{}\" does not exist", std::string_view(*field)));
    }
    return character;
}

}  // namespace engine::flow
