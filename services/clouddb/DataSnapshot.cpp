/*
 * Wraps a JSON tree as a read-only value with a key. A missing value is a null pointer, and it
 * reads the same as a JSON null because the queries go through Json(), which substitutes one
 * shared null.
 */
#include "services/clouddb/DataSnapshot.h"

#include <nlohmann/json.hpp>

#include "services/clouddb/DbPath.h"

namespace services {

namespace {
const nlohmann::json& Null() {
    // Static, so that Json() can return a reference that stays valid when the snapshot holds no
    // value.
    static const nlohmann::json null;
    return null;
}
}  // namespace

DataSnapshot::DataSnapshot() = default;

DataSnapshot::DataSnapshot(std::string key, std::shared_ptr<const nlohmann::json> value)
    : _key(std::move(key)), _value(std::move(value)) {}

DataSnapshot DataSnapshot::FromJsonText(std::string key, std::string_view jsonText) {
    // The false turns exceptions off, so a syntax error gives a discarded value, which is tested
    // next.
    auto json = nlohmann::json::parse(jsonText, nullptr, false);
    if (json.is_discarded()) {
        return DataSnapshot(std::move(key), nullptr);
    }
    return DataSnapshot(std::move(key), std::make_shared<const nlohmann::json>(std::move(json)));
}

const nlohmann::json& DataSnapshot::Json() const {
    return _value ? *_value : Null();
}

bool DataSnapshot::Exists() const {
    return !Json().is_null();
}

DataSnapshot DataSnapshot::Child(std::string_view path) const {
    const nlohmann::json* node = &Json();
    std::string key;
    for (const auto& segment : DbPath::Split(path)) {
        // Steps through objects only, so "list/0" is absent when "list" is an array.
        if (!node->is_object() || !node->contains(segment)) {
            return DataSnapshot(DbPath::LastSegment(path), nullptr);
        }
        node = &(*node)[segment];
        key = segment;
    }
    // The subtree is copied, so the child does not depend on its parent. An empty path gives the
    // whole value with an empty key.
    return DataSnapshot(key, std::make_shared<const nlohmann::json>(*node));
}

std::vector<std::string> DataSnapshot::ChildKeys() const {
    std::vector<std::string> keys;
    // Scalars and arrays give an empty list; object keys come out sorted.
    if (Json().is_object()) {
        for (auto it = Json().begin(); it != Json().end(); ++it) {
            keys.push_back(it.key());
        }
    }
    return keys;
}

std::string DataSnapshot::GetRawJsonValue() const {
    return Json().dump();
}

std::optional<std::string> DataSnapshot::ValueText() const {
    const auto& json = Json();
    if (json.is_null()) {
        return std::nullopt;
    }
    if (json.is_string()) {
        return json.get<std::string>();
    }
    if (json.is_boolean()) {
        return json.get<bool>() ? "True" : "False";
    }
    return json.dump();
}

bool DataSnapshot::IsString() const {
    return Json().is_string();
}
bool DataSnapshot::IsNumber() const {
    return Json().is_number();
}
bool DataSnapshot::IsBool() const {
    return Json().is_boolean();
}

}  // namespace services
