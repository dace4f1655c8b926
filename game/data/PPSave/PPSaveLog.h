#pragma once

#include <concepts>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "engine/core/Demangle.h"

namespace Nivrel::GameData::PPSave {

// The value as the change line shows it: flags as True and False, numbers and texts as they are,
// and a type with no text form by its type name. (Stored records show their JSON instead.)
template <typename T>
std::string ValueText(const T& value) {
    if constexpr (std::same_as<T, bool>) {
        return value ? "True" : "False";
    } else if constexpr (std::same_as<T, std::string>) {
        return value;
    } else if constexpr (fmt::is_formattable<T>::value) {
        return fmt::format("{}", value);
    } else {
        return engine::TypeName<T>();
    }
}

// The store's three kinds of entry, numbered as the store numbers them; -1 for anything else.
template <typename T>
constexpr int TypeCodeOf() {
    if constexpr (std::same_as<T, int>) {
        return 0;
    } else if constexpr (std::same_as<T, float>) {
        return 1;
    } else if constexpr (std::same_as<T, std::string>) {
        return 2;
    } else {
        return -1;
    }
}

}  // namespace Nivrel::GameData::PPSave
