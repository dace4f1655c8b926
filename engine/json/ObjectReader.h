#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/JsonValue.h"

namespace engine::json {

// Told about each field an ObjectReader cannot use. The reader words no message itself, so each
// kind of file keeps the wording its authors know.
class FieldProblems {
public:
    virtual ~FieldProblems() = default;
    // The field holds `found`, which is not `expected` ("a text", "a whole number", ...).
    virtual void WrongType(std::string_view field, std::string_view expected,
                           const Json& found) = 0;
    // Item `index` of a list field holds `found`, which is not `expected`.
    virtual void WrongItem(std::string_view field, std::size_t index, std::string_view expected,
                           const Json& found) = 0;
};

// Whether a field written as null reads as absent or as a value of the wrong type.
enum class NullField { IsAbsent, IsValue };

// Reads the fields of one JSON object. Every read checks the field's type and marks the field as
// asked for, so that the fields nobody asked for can be reported as unknown; a mistyped field goes
// to the problems and reads as absent. Keeps no copy of the object and allocates nothing unless the
// object has more than 64 fields.
class ObjectReader {
public:
    ObjectReader(const Json& object, FieldProblems& problems,
                 NullField nulls = NullField::IsAbsent);

    const Json& Object() const { return _object; }
    // True when the object has the field, null or not. Marks nothing.
    bool Has(std::string_view name) const;
    // The field's value, marked as read; nullptr when absent.
    const Json* Find(std::string_view name);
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

    void WrongType(std::string_view name, std::string_view expected, const Json& found) {
        _problems->WrongType(name, expected, found);
    }
    // Fields no read asked for, in the object's order.
    std::vector<std::string> UnreadFields() const;

private:
    bool IsRead(std::size_t index) const;
    void SetRead(std::size_t index);

    const Json& _object;
    FieldProblems* _problems;
    NullField _nulls;
    std::uint64_t _readMask = 0;
    std::vector<bool> _readPast64;
    bool _allRead = false;
};

}  // namespace engine::json
