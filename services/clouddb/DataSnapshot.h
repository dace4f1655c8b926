#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace services {

// A value read from the realtime database at one path: absent, a scalar or a subtree.
class DataSnapshot {
public:
    DataSnapshot();
    DataSnapshot(std::string key, std::shared_ptr<const nlohmann::json> value);
    // Parses the JSON text the database sent; text that does not parse reads as absent.
    static DataSnapshot FromJsonText(std::string key, std::string_view jsonText);

    // The last segment of the path that was read.
    const std::string& Key() const { return _key; }
    bool Exists() const;
    // The value at a path below this one ("a" or "a/b"); absent when it is not there.
    DataSnapshot Child(std::string_view path) const;
    bool HasChild(std::string_view path) const { return Child(path).Exists(); }
    std::vector<std::string> ChildKeys() const;

    // The value as JSON text; "null" when absent.
    std::string GetRawJsonValue() const;
    // The value as text: a string's own text, a number in decimal, "True" or "False", a subtree as
    // JSON; none when absent.
    std::optional<std::string> ValueText() const;
    bool IsString() const;
    bool IsNumber() const;
    bool IsBool() const;

    const nlohmann::json& Json() const;

private:
    std::string _key;
    std::shared_ptr<const nlohmann::json> _value;
};

}  // namespace services
