/*
 * Turns the JSON members of one command into typed values and puts whatever does not fit into the
 * load report. Construction indexes the keys; the typed reads then look names up through Find,
 * which filters on key length and key hash before it scans, and marks what it matched. Reads that
 * name variables, blocks or characters resolve them through the flowchart. AnyUnread and
 * UnreadFields work from the marks the reads leave, so they are meaningful only once the command
 * has done its reading. The JSON element and the collected members are held by pointer and must
 * stay alive as long as the reader.
 */
#include "engine/flow/FieldReader.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/flow/Flowchart.h"
#include "engine/flow/TextTags.h"
#include "engine/json/SimdJson.h"

namespace engine::flow {

using Json = json::Element;
using json::Excerpt;

FieldReader::FieldReader(const Json& fields, Flowchart& flowchart, LoadReport& report, Place place)
    : _flowchart(&flowchart), _report(&report), _place(place), _object(&fields) {
    // Anything but an object leaves the member list empty, so every field then reads as absent.
    if (fields.is_object()) {
        for (auto [key, value] : simdjson::dom::object(fields)) {
            _ownMembers.push_back({key, value});
        }
    }
    // Collect keeps the pointer it is given, so _ownMembers must be complete by now: a later
    // push_back could move the members away.
    Collect(_ownMembers.data(), _ownMembers.size());
}

FieldReader::FieldReader(const Json& fields, const json::Member* members, std::size_t count,
                         Flowchart& flowchart, LoadReport& report, Place place)
    : _flowchart(&flowchart), _report(&report), _place(place), _object(&fields) {
    Collect(members, count);
}

// Defined here because the header only forward-declares nlohmann::json, and destroying _tree needs
// the complete type.
FieldReader::~FieldReader() = default;

// Packs the start of a key into a number. Shorter keys are padded with zero bytes: "op" gives
// 0x706F, 'o' (0x6F) in the lowest byte and 'p' (0x70) above it. The two paths may order bytes
// differently on a big-endian machine, which does no harm, since heads are only matched between
// keys of equal size and these take the same path.
std::uint64_t FieldReader::HeadOf(std::string_view key) {
    std::uint64_t head = 0;
    if (key.size() >= sizeof head) {
        std::memcpy(&head, key.data(), sizeof head);
        return head;
    }
    for (std::size_t i = 0; i < key.size(); ++i) {
        head |= std::uint64_t{static_cast<unsigned char>(key[i])} << (8 * i);
    }
    return head;
}

// Picks one of 64 bits from the top six bits of the multiplied head, mixed with the size.
// Different keys can share a bit, so a set bit means "perhaps present" while a clear bit proves
// absence.
std::uint64_t FieldReader::BitOf(std::uint64_t head, std::size_t size) {
    return std::uint64_t{1} << (((head * 0x9E3779B97F4A7C15ULL) >> 58 ^ size) & 63U);
}

// Sizes that are 64 apart share a bit: 4 and 68 both give bit 4. As with BitOf, only a clear bit
// is conclusive.
std::uint64_t FieldReader::SizeBitOf(std::size_t size) {
    return std::uint64_t{1} << (size & 63U);
}

void FieldReader::Collect(const json::Member* members, std::size_t count) {
    _members = members;
    _count = count;
    // Up to LocalFields (24) members the heads stay in the array inside the reader and nothing is
    // allocated. _heads points into the reader itself in that case, one reason why a reader must
    // not be copied.
    if (count > LocalFields) {
        _ownHeads.resize(count);
        _heads = _ownHeads.data();
    }
    for (std::size_t i = 0; i < count; ++i) {
        _heads[i] = HeadOf(members[i].key);
        _keyBits |= BitOf(_heads[i], members[i].key.size());
        _sizeBits |= SizeBitOf(members[i].key.size());
    }
}

// The size has to be compared along with the head, because zero padding gives "ab" and "ab"
// followed by a zero byte the same head. Names of up to eight bytes are settled by these two;
// longer ones also compare the rest from the ninth byte on.
bool FieldReader::KeyMatches(std::size_t index, std::uint64_t head, std::string_view name) const {
    std::string_view key = _members[index].key;
    return _heads[index] == head && key.size() == name.size() &&
           (name.size() <= 8 || key.substr(8) == name.substr(8));
}

// Marks for the first 64 members are bits of _readMask. Later ones live in _readPast64, which
// grows only as far as the highest index marked, so an index beyond its end is simply unread.
bool FieldReader::IsRead(std::size_t index) const {
    if (index < 64) {
        return (_readMask >> index & 1U) != 0;
    }
    return index - 64 < _readPast64.size() && _readPast64[index - 64];
}

void FieldReader::SetRead(std::size_t index) {
    if (index < 64) {
        _readMask |= std::uint64_t{1} << index;
        return;
    }
    // Member 70, for example, is element 6 here, so the vector grows to at least 7 elements.
    if (_readPast64.size() <= index - 64) {
        _readPast64.resize(index - 64 + 1);
    }
    _readPast64[index - 64] = true;
}

// Both filters can let an absent name through, at the cost of a scan that finds nothing, but they
// cannot reject a name that is present.
const Json* FieldReader::Find(std::string_view name) {
    if ((_sizeBits & SizeBitOf(name.size())) == 0) {
        return nullptr;
    }
    const std::uint64_t head = HeadOf(name);
    if ((_keyBits & BitOf(head, name.size())) == 0) {
        return nullptr;
    }
    const Json* found = nullptr;
    // The loop does not stop at the first match: a repeated key has to be marked at every place,
    // or its other copies would count as unread, and the last copy is the one that gives the
    // value. If that last copy is null, the field is absent even when an earlier copy had a value.
    for (std::size_t i = 0; i < _count; ++i) {
        if (KeyMatches(i, head, name)) {
            SetRead(i);
            found = &_members[i].value;
        }
    }
    // A null field reads as absent.
    if (found != nullptr && found->is_null()) {
        return nullptr;
    }
    return found;
}

void FieldReader::MarkRead(std::string_view name) {
    if ((_sizeBits & SizeBitOf(name.size())) == 0) {
        return;
    }
    const std::uint64_t head = HeadOf(name);
    for (std::size_t i = 0; i < _count; ++i) {
        if (KeyMatches(i, head, name)) {
            SetRead(i);
        }
    }
}

// The place is copied into strings here, so the report's entries do not depend on the names that
// _place only views. Each call also raises the count that ProblemCount returns.
void FieldReader::Problem(std::string message) {
    _report->problems.push_back({std::string(_place.block), _place.command,
                                 std::string(_place.commandType), std::move(message)});
    ++_problems;
}

void FieldReader::WrongType(std::string_view field, std::string_view expected, const Json& found) {
    Problem(fmt::format("field \"{}\" should be {}, not {}", field, expected, Excerpt(found)));
}

// The index is not used: the message quotes the offending item instead of its position.
void FieldReader::WrongItem(std::string_view field, std::size_t /*index*/,
                            std::string_view expected, const Json& found) {
    Problem(fmt::format("field \"{}\" holds {}, which is not {}", field, Excerpt(found), expected));
}

// Looks a name up as Find does but marks nothing. It tests for the key alone, so a member whose
// value is null counts as present here, while Find treats it as absent.
bool FieldReader::Has(std::string_view name) const {
    if ((_sizeBits & SizeBitOf(name.size())) == 0) {
        return false;
    }
    const std::uint64_t head = HeadOf(name);
    if ((_keyBits & BitOf(head, name.size())) == 0) {
        return false;
    }
    for (std::size_t i = 0; i < _count; ++i) {
        if (KeyMatches(i, head, name)) {
            return true;
        }
    }
    return false;
}

// The flag overrides the marks of single members, so both unread checks return at once.
void FieldReader::MarkAllRead() {
    _allRead = true;
}

// The tree is built once and owned by the reader, so the returned reference is good only while the
// reader lives. The flag is set before the tree is needed, so a call made just for its marking has
// the same effect.
const nlohmann::json& FieldReader::Raw() {
    _allRead = true;
    if (!_tree) {
        // The element came out of a parsed document, so its minified text always parses.
        _tree = std::make_unique<nlohmann::json>(nlohmann::json::parse(simdjson::minify(*_object)));
    }
    return *_tree;
}

// Must use the same test as UnreadFields, so that true here means a non-empty list there. The
// "type" key is left out because it is not one of the fields a command asks for.
bool FieldReader::AnyUnread() const {
    if (_allRead) {
        return false;
    }
    for (std::size_t i = 0; i < _count; ++i) {
        if (!IsRead(i) && _members[i].key != "type") {
            return true;
        }
    }
    return false;
}

std::vector<std::string> FieldReader::UnreadFields() const {
    std::vector<std::string> unread;
    if (_allRead) {
        return unread;
    }
    for (std::size_t i = 0; i < _count; ++i) {
        std::string_view key = _members[i].key;
        // A repeated unknown key is listed once, and the sort below makes the result independent
        // of the order of keys in the chapter.
        if (!IsRead(i) && key != "type" &&
            std::find(unread.begin(), unread.end(), key) == unread.end()) {
            unread.emplace_back(key);
        }
    }
    std::sort(unread.begin(), unread.end());
    return unread;
}

std::string FieldReader::Text(std::string_view name, std::string_view defaultValue) {
    auto field = Find(name);
    if (!field) {
        return std::string(defaultValue);
    }
    std::string_view text;
    if (field->get_string().get(text) != simdjson::SUCCESS) {
        WrongType(name, "a text", *field);
        return std::string(defaultValue);
    }
    // Copied because the view points into the parsed document's own storage.
    return std::string(text);
}

// Reports each broken tag and each reference to a variable the flowchart lacks, without changing
// the text. In the format string doubled braces stand for single ones, so the key gold appears as
// {$gold}.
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

// The check may run on a copy with the custom tags replaced, but the text returned is the one from
// the field, tags still in place. A default text passes through the same check.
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
    auto field = Find(name);
    if (!field) {
        return defaultValue;
    }
    // Type first, then range, so that each failure has its own message; IntOf is reached only by a
    // number that passed both.
    if (!json::IsWhole(*field)) {
        WrongType(name, "a whole number", *field);
        return defaultValue;
    }
    if (!json::FitsInt(*field)) {
        WrongType(name, json::IntRangeText, *field);
        return defaultValue;
    }
    return json::IntOf(*field);
}

float FieldReader::Float(std::string_view name, float defaultValue) {
    auto field = Find(name);
    if (!field) {
        return defaultValue;
    }
    // Whole numbers are accepted too, so 3 reads as 3.0.
    if (!field->is_number()) {
        WrongType(name, "a number", *field);
        return defaultValue;
    }
    return static_cast<float>(json::NumberOf(*field));
}

bool FieldReader::Bool(std::string_view name, bool defaultValue) {
    auto field = Find(name);
    if (!field) {
        return defaultValue;
    }
    bool value = false;
    if (field->get_bool().get(value) != simdjson::SUCCESS) {
        WrongType(name, "true or false", *field);
        return defaultValue;
    }
    return value;
}

// A wrong item is reported and left out while the others are kept, so positions can shift: ["a",
// 5, "b"] gives "a" and "b" with one problem. An absent field gives an empty list and no problem.
std::vector<std::string> FieldReader::TextList(std::string_view name) {
    auto field = Find(name);
    if (!field) {
        return {};
    }
    if (!field->is_array()) {
        Problem(fmt::format("field \"{}\" should be a list of texts", name));
        return {};
    }
    std::vector<std::string> texts;
    std::size_t index = 0;
    for (Json item : simdjson::dom::array(*field)) {
        std::string_view text;
        if (item.get_string().get(text) == simdjson::SUCCESS) {
            texts.emplace_back(text);
        } else {
            WrongItem(name, index, "a text", item);
        }
        ++index;
    }
    return texts;
}

namespace {

// Decides whether a literal may stand for a variable type. Integer asks for a whole number, while
// Float takes any number.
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

// Call this only after Matches has accepted the value, and for Integer after the range check too:
// simdjson's conversions to text and bool throw on another type. Each case returns the exact C++
// type of its variable type, since that selects the alternative the VariableValue holds.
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

// Tells the two forms apart by the JSON type: an object must name a variable, anything else is
// taken as a literal. Every failure is reported once and gives the type's own default as a
// literal, so the caller always gets a usable operand.
ValueOperand FieldReader::Value(std::string_view name, VariableType type) {
    auto field = Find(name);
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
        // A variable must have exactly the requested type. This is stricter than for literals: 3
        // is accepted where a float is wanted, an integer variable is not.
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
    // The range is checked before Read converts the number, and apart from the type, so that the
    // message can name the range.
    if (type == VariableType::Integer && !json::FitsInt(*field)) {
        Problem(fmt::format("field \"{}\" holds {}, outside the integers' range ({})", name,
                            Excerpt(*field), json::IntRangeText));
        return ValueOperand(DefaultValue(type));
    }
    return ValueOperand(Read(*field, type));
}

namespace {
// Narrows the untyped operand to one type: a bound variable stays bound, a literal is copied out.
// The fallback is for a literal that holds some other type than T.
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

// The caller's default applies when no member has this name. A member that is there goes through
// Value, which falls back on the type's default instead. The other three operand reads work the
// same way.
IntegerOperand FieldReader::IntegerOp(std::string_view name, int defaultValue) {
    if (!Has(name)) {
        MarkRead(name);
        return IntegerOperand(defaultValue);
    }
    return ToOperand<int>(Value(name, VariableType::Integer), defaultValue);
}

FloatOperand FieldReader::FloatOp(std::string_view name, float defaultValue) {
    if (!Has(name)) {
        MarkRead(name);
        return FloatOperand(defaultValue);
    }
    return ToOperand<float>(Value(name, VariableType::Float), defaultValue);
}

TextOperand FieldReader::TextOp(std::string_view name, std::string_view defaultValue) {
    if (!Has(name)) {
        MarkRead(name);
        return TextOperand(std::string(defaultValue));
    }
    return ToOperand<std::string>(Value(name, VariableType::Text), std::string(defaultValue));
}

BoolOperand FieldReader::BoolOp(std::string_view name, bool defaultValue) {
    if (!Has(name)) {
        MarkRead(name);
        return BoolOperand(defaultValue);
    }
    return ToOperand<bool>(Value(name, VariableType::Bool), defaultValue);
}

// An absent field is a problem only when required, but a field that is present and wrong is always
// reported. In each of these cases the result is null, so callers must be ready for it.
Variable* FieldReader::VariableRef(std::string_view name,
                                   std::initializer_list<VariableType> allowed, bool required) {
    auto field = Find(name);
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
        // The loop runs to the end even after a match, collecting the allowed types for the
        // message: the first with its article, the others joined by "or".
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
    auto field = Find(name);
    // An empty text counts as no target, so an optional block field may be left empty without a
    // problem.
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
    // A name that matches no block is reported even when the field is optional, and null is
    // returned.
    if (block == nullptr) {
        Problem(fmt::format("target block \"{}\" does not exist", std::string_view(*field)));
    }
    return block;
}

Character* FieldReader::CharacterRef(std::string_view name, bool required) {
    auto field = Find(name);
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
    // Unlike BlockRef, this looks up an empty text like any other name.
    Character* character = _flowchart->FindCharacter(std::string_view(*field));
    if (character == nullptr) {
        Problem(fmt::format("character \"{}\" does not exist", std::string_view(*field)));
    }
    return character;
}

}  // namespace engine::flow
