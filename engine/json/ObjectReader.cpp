#include "engine/json/ObjectReader.h"

#include <iterator>

#include <nlohmann/json.hpp>

namespace engine::json {
namespace {

constexpr std::size_t MaskBits = 64;

// The field's position in the object, or nothing when absent; `object` must be an object.
std::optional<std::size_t> IndexOf(const Json& object, std::string_view name) {
    const auto& members = object.get_ref<const Json::object_t&>();
    auto it = members.find(name);
    if (it == members.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(std::distance(members.begin(), it));
}

}  // namespace

ObjectReader::ObjectReader(const Json& object, FieldProblems& problems, NullField nulls)
    : _object(object), _problems(&problems), _nulls(nulls) {}

bool ObjectReader::IsRead(std::size_t index) const {
    if (index < MaskBits) {
        return (_readMask >> index & 1U) != 0;
    }
    return index - MaskBits < _readPast64.size() && _readPast64[index - MaskBits];
}

void ObjectReader::SetRead(std::size_t index) {
    if (index < MaskBits) {
        _readMask |= std::uint64_t{1} << index;
        return;
    }
    if (_readPast64.size() <= index - MaskBits) {
        _readPast64.resize(index - MaskBits + 1);
    }
    _readPast64[index - MaskBits] = true;
}

bool ObjectReader::Has(std::string_view name) const {
    return _object.is_object() && _object.contains(name);
}

void ObjectReader::MarkRead(std::string_view name) {
    if (!_object.is_object()) {
        return;
    }
    if (auto index = IndexOf(_object, name)) {
        SetRead(*index);
    }
}

const Json* ObjectReader::Find(std::string_view name) {
    if (!_object.is_object()) {
        return nullptr;
    }
    const auto& members = _object.get_ref<const Json::object_t&>();
    auto it = members.find(name);
    if (it == members.end()) {
        return nullptr;
    }
    SetRead(static_cast<std::size_t>(std::distance(members.begin(), it)));
    if (_nulls == NullField::IsAbsent && it->second.is_null()) {
        return nullptr;
    }
    return &it->second;
}

std::optional<std::string> ObjectReader::Text(std::string_view name) {
    const Json* field = Find(name);
    if (field == nullptr) {
        return std::nullopt;
    }
    if (!field->is_string()) {
        WrongType(name, "a text", *field);
        return std::nullopt;
    }
    return field->get<std::string>();
}

std::optional<int> ObjectReader::Int(std::string_view name) {
    const Json* field = Find(name);
    if (field == nullptr) {
        return std::nullopt;
    }
    if (!field->is_number_integer()) {
        WrongType(name, "a whole number", *field);
        return std::nullopt;
    }
    return field->get<int>();
}

std::optional<float> ObjectReader::Float(std::string_view name) {
    const Json* field = Find(name);
    if (field == nullptr) {
        return std::nullopt;
    }
    if (!field->is_number()) {
        WrongType(name, "a number", *field);
        return std::nullopt;
    }
    return field->get<float>();
}

std::optional<double> ObjectReader::Double(std::string_view name) {
    const Json* field = Find(name);
    if (field == nullptr) {
        return std::nullopt;
    }
    if (!field->is_number()) {
        WrongType(name, "a number", *field);
        return std::nullopt;
    }
    return field->get<double>();
}

std::optional<bool> ObjectReader::Bool(std::string_view name) {
    const Json* field = Find(name);
    if (field == nullptr) {
        return std::nullopt;
    }
    if (!field->is_boolean()) {
        WrongType(name, "true or false", *field);
        return std::nullopt;
    }
    return field->get<bool>();
}

std::optional<std::vector<std::string>> ObjectReader::TextList(std::string_view name) {
    const Json* field = Find(name);
    if (field == nullptr) {
        return std::nullopt;
    }
    if (!field->is_array()) {
        WrongType(name, "a list of texts", *field);
        return std::nullopt;
    }
    std::vector<std::string> texts;
    texts.reserve(field->size());
    for (std::size_t i = 0; i < field->size(); ++i) {
        const Json& item = (*field)[i];
        if (item.is_string()) {
            texts.push_back(item.get<std::string>());
        } else {
            _problems->WrongItem(name, i, "a text", item);
        }
    }
    return texts;
}

std::optional<std::vector<float>> ObjectReader::Numbers(std::string_view name, std::size_t min,
                                                        std::size_t max,
                                                        std::string_view expected) {
    const Json* field = Find(name);
    if (field == nullptr) {
        return std::nullopt;
    }
    auto numbers = NumberList(*field, min, max);
    if (!numbers) {
        WrongType(name, expected, *field);
    }
    return numbers;
}

std::vector<std::string> ObjectReader::UnreadFields() const {
    std::vector<std::string> unread;
    if (_allRead || !_object.is_object()) {
        return unread;
    }
    std::size_t index = 0;
    for (const auto& [key, value] : _object.get_ref<const Json::object_t&>()) {
        if (!IsRead(index)) {
            unread.push_back(key);
        }
        ++index;
    }
    return unread;
}

}  // namespace engine::json
