/*
 * Reads named fields from a JSON object held either as an nlohmann tree or as a simdjson element.
 * Overloaded helpers hide the difference between the two forms, so each reader method is written
 * once. A typed read goes through Find, which screens the name against the key bits, walks the
 * members and marks matches as read; the typed method then checks the value and reports a mismatch
 * to the problems. UnreadFields and AllReadBut look at those marks, so they are meaningful only
 * after the reads are done.
 */
#include "engine/json/ObjectReader.h"

#include <algorithm>
#include <cstdint>

#include <simdjson.h>
#include <nlohmann/json.hpp>

#include "engine/json/SimdJson.h"

namespace engine::json {
namespace {

// Read marks for member indexes 0 to 63 live in one integer; later indexes spill into a vector.
constexpr std::size_t MaskBits = 64;

// Which of 64 bits a key sets in an object's key bits.
std::uint64_t KeyBit(std::string_view key) {
    // Uses only the length and the first and last characters. For "id" that is 2 * 31 + 105 * 7 +
    // 100 = 897, and 897 & 63 is 1, so bit 1 is set. Different keys may share a bit, which costs a
    // needless walk but never a wrong answer.
    std::size_t h = key.size() * 31;
    if (!key.empty()) {
        h += static_cast<unsigned char>(key.front()) * 7U + static_cast<unsigned char>(key.back());
    }
    return std::uint64_t{1} << (h & 63U);
}
using Element = simdjson::dom::element;

// The two parsed forms, seen through the few questions the reader asks.
bool IsObject(const Json& v) {
    return v.is_object();
}
bool IsObject(const Element& v) {
    return v.is_object();
}

// Calls each(index, key, value) for every member until it returns true; false when none did.
template <typename F>
bool FindMember(const Json& object, F&& each) {
    // The index is the member's place in the map's key order. It identifies the same member on
    // every walk only while the object stays unchanged, and the read marks depend on that.
    std::size_t index = 0;
    for (const auto& [key, value] : object.get_ref<const Json::object_t&>()) {
        if (each(index++, std::string_view(key), value)) {
            return true;
        }
    }
    return false;
}
template <typename F>
bool FindMember(const Element& object, F&& each) {
    // Here members come in document order, and a repeated key appears once for each time it is
    // written, with its own index.
    std::size_t index = 0;
    for (auto [key, value] : simdjson::dom::object(object)) {
        if (each(index++, key, value)) {
            return true;
        }
    }
    return false;
}

bool IsNull(const Json& v) {
    return v.is_null();
}
bool IsNull(const Element& v) {
    return v.is_null();
}
bool IsString(const Json& v) {
    return v.is_string();
}
bool IsString(const Element& v) {
    return v.is_string();
}
std::string GetString(const Json& v) {
    return v.get<std::string>();
}
std::string GetString(const Element& v) {
    // Copied out, because the view points into the document's own storage.
    return std::string(std::string_view(v));
}
bool IsInteger(const Json& v) {
    // Goes by how the number was written: 2.0 is stored as a floating value and is not an integer
    // here, in either parsed form.
    return v.is_number_integer();
}
bool IsInteger(const Element& v) {
    return IsWhole(v);
}
bool FitsAnInt(const Json& v) {
    // Unsigned values are compared as unsigned first. Read as a signed 64-bit number,
    // 18446744073709551615 would become -1 and pass the range test below.
    if (v.is_number_unsigned()) {
        return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(IntRange::max());
    }
    return v.is_number_integer() && v.get<std::int64_t>() >= IntRange::min() &&
           v.get<std::int64_t>() <= IntRange::max();
}
bool FitsAnInt(const Element& v) {
    return FitsInt(v);
}
int GetInt(const Json& v) {
    return v.get<int>();
}
int GetInt(const Element& v) {
    return IntOf(v);
}
bool IsNumber(const Json& v) {
    return v.is_number();
}
bool IsNumber(const Element& v) {
    return v.is_number();
}
double GetDouble(const Json& v) {
    return v.get<double>();
}
double GetDouble(const Element& v) {
    return NumberOf(v);
}
float GetFloat(const Json& v) {
    return v.get<float>();
}
float GetFloat(const Element& v) {
    return static_cast<float>(NumberOf(v));
}
bool IsBool(const Json& v) {
    return v.is_boolean();
}
bool IsBool(const Element& v) {
    return v.is_bool();
}
bool GetBool(const Json& v) {
    return v.get<bool>();
}
bool GetBool(const Element& v) {
    return bool(v);
}
bool IsArray(const Json& v) {
    return v.is_array();
}
bool IsArray(const Element& v) {
    return v.is_array();
}
template <typename F>
void ForEachItem(const Json& list, F&& each) {
    std::size_t index = 0;
    for (const auto& item : list) {
        each(index++, item);
    }
}
template <typename F>
void ForEachItem(const Element& list, F&& each) {
    std::size_t index = 0;
    for (Element item : simdjson::dom::array(list)) {
        each(index++, item);
    }
}
std::optional<std::vector<float>> Numbers(const Json& v, std::size_t min, std::size_t max) {
    return NumberList(v, min, max);
}
std::optional<std::vector<float>> Numbers(const Element& v, std::size_t min, std::size_t max) {
    return NumberList(v, min, max);
}

// The tree owns its values and the walk hands out references to them, so a pointer is enough.
const Json* FoundOf(const Json& v) {
    return &v;
}
// The walk over a simdjson object hands out a handle that lives only for one step, so the handle
// is copied; a pointer to it would dangle.
std::optional<Element> FoundOf(const Element& v) {
    return v;
}

}  // namespace

template <typename Value>
BasicObjectReader<Value>::BasicObjectReader(const Value& object, Problems& problems,
                                            NullField nulls)
    : _object(&object), _problems(&problems), _nulls(nulls) {
    // For a value that is not an object the key bits stay 0, so every lookup by name stops at
    // MayHave and never walks it.
    if (IsObject(object)) {
        ForEachMember([&](std::size_t, std::string_view key, const auto&) {
            _keyBits |= KeyBit(key);
            return false;
        });
    }
}

template <typename Value>
BasicObjectReader<Value>::BasicObjectReader(const Value& object, const Member* members,
                                            std::size_t count, Problems& problems, NullField nulls)
    : _object(&object),
      _members(members),
      _memberCount(count),
      _problems(&problems),
      _nulls(nulls) {
    for (std::size_t i = 0; i < count; ++i) {
        _keyBits |= KeyBit(members[i].key);
    }
}

template <typename Value>
template <typename F>
bool BasicObjectReader<Value>::ForEachMember(F&& each) const {
    // Member entries hold simdjson values, so the list branch is compiled only for that form.
    // Indexes follow the collected list there, and the document's order otherwise.
    if constexpr (std::is_same_v<Value, Element>) {
        if (_members != nullptr) {
            for (std::size_t i = 0; i < _memberCount; ++i) {
                if (each(i, _members[i].key, _members[i].value)) {
                    return true;
                }
            }
            return false;
        }
    }
    return FindMember(*_object, std::forward<F>(each));
}

template <typename Value>
bool BasicObjectReader<Value>::MayHave(std::string_view name) const {
    // False proves the name absent; true only means that some member shares its bit, so callers
    // still compare keys.
    return (_keyBits & KeyBit(name)) != 0;
}

template <typename Value>
bool BasicObjectReader<Value>::IsRead(std::size_t index) const {
    if (index < MaskBits) {
        return (_readMask >> index & 1U) != 0;
    }
    // Index 70 is slot 6. A slot beyond the vector's end was never set, hence unread.
    return index - MaskBits < _readPast64.size() && _readPast64[index - MaskBits];
}

template <typename Value>
void BasicObjectReader<Value>::SetRead(std::size_t index) {
    if (index < MaskBits) {
        _readMask |= std::uint64_t{1} << index;
        return;
    }
    if (_readPast64.size() <= index - MaskBits) {
        _readPast64.resize(index - MaskBits + 1);
    }
    _readPast64[index - MaskBits] = true;
}

template <typename Value>
bool BasicObjectReader<Value>::Has(std::string_view name) const {
    return MayHave(name) && ForEachMember([&](std::size_t, std::string_view key, const auto&) {
               return key == name;
           });
}

template <typename Value>
void BasicObjectReader<Value>::MarkRead(std::string_view name) {
    if (!MayHave(name)) {
        return;
    }
    // Every member of that name: a document may repeat a key.
    ForEachMember([&](std::size_t index, std::string_view key, const auto&) {
        if (key == name) {
            SetRead(index);
        }
        return false;
    });
}

// Marks the field before anything looks at its value, so a null or mistyped field is not also
// listed as unread.
template <typename Value>
typename BasicObjectReader<Value>::Found BasicObjectReader<Value>::Find(std::string_view name) {
    Found found{};
    if (!MayHave(name)) {
        return found;
    }
    // The last member of that name counts, as in a parsed tree.
    ForEachMember([&](std::size_t index, std::string_view key, const Value& value) {
        if (key == name) {
            SetRead(index);
            // No early exit: for {"a":1,"a":2} in a simdjson document both members are marked and
            // the value is 2. A tree has already merged them.
            found = FoundOf(value);
        }
        return false;
    });
    // When nulls count as values, the null is returned and the typed reads report it as a wrong
    // type.
    if (found && _nulls == NullField::IsAbsent && IsNull(*found)) {
        return Found{};
    }
    return found;
}

template <typename Value>
std::optional<std::string> BasicObjectReader<Value>::Text(std::string_view name) {
    auto field = Find(name);
    if (!field) {
        return std::nullopt;
    }
    if (!IsString(*field)) {
        WrongType(name, "a text", *field);
        return std::nullopt;
    }
    return GetString(*field);
}

// An absent field gives nothing silently, while the other two failures are reported: 2.5 as not a
// whole number, 3000000000 as outside the int range. The range test must come before GetInt, which
// narrows without checking.
template <typename Value>
std::optional<int> BasicObjectReader<Value>::Int(std::string_view name) {
    auto field = Find(name);
    if (!field) {
        return std::nullopt;
    }
    if (!IsInteger(*field)) {
        WrongType(name, "a whole number", *field);
        return std::nullopt;
    }
    if (!FitsAnInt(*field)) {
        WrongType(name, IntRangeText, *field);
        return std::nullopt;
    }
    return GetInt(*field);
}

template <typename Value>
std::optional<float> BasicObjectReader<Value>::Float(std::string_view name) {
    auto field = Find(name);
    if (!field) {
        return std::nullopt;
    }
    if (!IsNumber(*field)) {
        WrongType(name, "a number", *field);
        return std::nullopt;
    }
    return GetFloat(*field);
}

template <typename Value>
std::optional<double> BasicObjectReader<Value>::Double(std::string_view name) {
    auto field = Find(name);
    if (!field) {
        return std::nullopt;
    }
    if (!IsNumber(*field)) {
        WrongType(name, "a number", *field);
        return std::nullopt;
    }
    return GetDouble(*field);
}

template <typename Value>
std::optional<bool> BasicObjectReader<Value>::Bool(std::string_view name) {
    auto field = Find(name);
    if (!field) {
        return std::nullopt;
    }
    if (!IsBool(*field)) {
        WrongType(name, "true or false", *field);
        return std::nullopt;
    }
    return GetBool(*field);
}

template <typename Value>
std::optional<std::vector<std::string>> BasicObjectReader<Value>::TextList(std::string_view name) {
    auto field = Find(name);
    if (!field) {
        return std::nullopt;
    }
    if (!IsArray(*field)) {
        WrongType(name, "a list of texts", *field);
        return std::nullopt;
    }
    std::vector<std::string> texts;
    // The index counts refused items too: ["a", 5, "b"] reports item 1 and returns "a" and "b".
    ForEachItem(*field, [&](std::size_t index, const Value& item) {
        if (IsString(item)) {
            texts.push_back(GetString(item));
        } else {
            _problems->WrongItem(name, index, "a text", item);
        }
    });
    return texts;
}

template <typename Value>
std::optional<std::vector<float>> BasicObjectReader<Value>::Numbers(std::string_view name,
                                                                    std::size_t min,
                                                                    std::size_t max,
                                                                    std::string_view expected) {
    auto field = Find(name);
    if (!field) {
        return std::nullopt;
    }
    // Qualified because the plain name would find this member function instead of the helper
    // overloads.
    auto numbers = engine::json::Numbers(*field, min, max);
    if (!numbers) {
        WrongType(name, expected, *field);
    }
    return numbers;
}

template <typename Value>
std::vector<std::string> BasicObjectReader<Value>::UnreadFields() const {
    std::vector<std::string> unread;
    if (_allRead || !IsObject(*_object)) {
        return unread;
    }
    ForEachMember([&](std::size_t index, std::string_view key, const auto&) {
        // A repeated unknown key is listed once.
        if (!IsRead(index) && std::find(unread.begin(), unread.end(), key) == unread.end()) {
            unread.emplace_back(key);
        }
        return false;
    });
    // Tree members already come in key order, but simdjson's come in document order.
    std::sort(unread.begin(), unread.end());
    return unread;
}

template <typename Value>
bool BasicObjectReader<Value>::AllReadBut(std::string_view except) const {
    if (_allRead || !IsObject(*_object)) {
        return true;
    }
    // The walk stops at the first member that is neither read nor excepted, so finding one means
    // false. A value that is not an object has no fields to miss and gives true above.
    return !ForEachMember([&](std::size_t index, std::string_view key, const auto&) {
        return !IsRead(index) && key != except;
    });
}

// The member bodies are visible only here, and the header declares these two instantiations
// extern. Another value type needs its own line here and its own set of helper overloads.
template class BasicObjectReader<Json>;
template class BasicObjectReader<Element>;

}  // namespace engine::json
