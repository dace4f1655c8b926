#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/JsonValue.h"

namespace simdjson::dom {
class element;
}

namespace engine::json {

struct Member;

// Told about each field an object reader cannot use. The reader words no message itself, so each
// kind of file keeps the wording its authors know.
template <typename Value>
class BasicFieldProblems {
public:
    virtual ~BasicFieldProblems() = default;
    // The field holds `found`, which is not `expected` ("a text", "a whole number", ...).
    virtual void WrongType(std::string_view field, std::string_view expected,
                           const Value& found) = 0;
    // Item `index` of a list field holds `found`, which is not `expected`.
    virtual void WrongItem(std::string_view field, std::size_t index, std::string_view expected,
                           const Value& found) = 0;
};

// What a lookup gives: a pointer into a tree, or the small handle a simdjson document hands out.
template <typename Value>
struct FoundField {
    using Type = std::optional<Value>;
};
template <>
struct FoundField<Json> {
    using Type = const Json*;
};

// Whether a field written as null reads as absent or as a value of the wrong type.
enum class NullField { IsAbsent, IsValue };

// Reads the fields of one JSON object. Every read checks the field's type and marks the field as
// asked for, so that the fields nobody asked for can be reported as unknown; a mistyped field goes
// to the problems and reads as absent. Keeps no copy of the object and allocates nothing unless the
// object has more than 64 fields.
//
// One reader for both parsed forms the engine uses: nlohmann::json trees (prefabs, small files)
// and simdjson's document (chapters, which are large and read once).
template <typename Value>
class BasicObjectReader {
public:
    using Problems = BasicFieldProblems<Value>;
    using Found = typename FoundField<Value>::Type;

    // `object` must outlive the reader.
    BasicObjectReader(const Value& object, Problems& problems,
                      NullField nulls = NullField::IsAbsent);
    // For an object of a parsed document whose members the caller has collected once
    // (CollectMembers): reads scan that list rather than the document. `members` must outlive the
    // reader.
    BasicObjectReader(const Value& object, const Member* members, std::size_t count,
                      Problems& problems, NullField nulls = NullField::IsAbsent);

    const Value& Object() const { return *_object; }
    // True when the object has the field, null or not. Marks nothing.
    bool Has(std::string_view name) const;
    // The field's value, marked as read; empty when absent.
    Found Find(std::string_view name);
    void MarkRead(std::string_view name);
    // For readers that take the object whole.
    void MarkAllRead() { _allRead = true; }

    std::optional<std::string> Text(std::string_view name);
    std::optional<int> Int(std::string_view name);
    std::optional<float> Float(std::string_view name);
    std::optional<double> Double(std::string_view name);
    std::optional<bool> Bool(std::string_view name);
    // A list of texts; items that are not texts are reported and left out.
    std::optional<std::vector<std::string>> TextList(std::string_view name);
    // A list of `min` to `max` numbers; anything else is reported as not being `expected`.
    std::optional<std::vector<float>> Numbers(std::string_view name, std::size_t min,
                                              std::size_t max, std::string_view expected);

    void WrongType(std::string_view name, std::string_view expected, const Value& found) {
        _problems->WrongType(name, expected, found);
    }
    // Fields no read asked for, in key order.
    std::vector<std::string> UnreadFields() const;
    // True when every field was asked for, apart from those listed; allocates nothing.
    bool AllReadBut(std::string_view except) const;

private:
    bool MayHave(std::string_view name) const;
    // Calls each(index, key, value) for every member until it returns true.
    template <typename F>
    bool ForEachMember(F&& each) const;
    bool IsRead(std::size_t index) const;
    void SetRead(std::size_t index);

    const Value* _object;
    const Member* _members = nullptr;
    std::size_t _memberCount = 0;
    Problems* _problems;
    NullField _nulls;
    // One bit per key hash of the object's members: most reads ask for a field that is absent,
    // and the bit says so without walking the members.
    std::uint64_t _keyBits = 0;
    std::uint64_t _readMask = 0;
    std::vector<bool> _readPast64;
    bool _allRead = false;
};

using FieldProblems = BasicFieldProblems<Json>;
using ObjectReader = BasicObjectReader<Json>;

extern template class BasicObjectReader<Json>;
extern template class BasicObjectReader<simdjson::dom::element>;

}  // namespace engine::json
