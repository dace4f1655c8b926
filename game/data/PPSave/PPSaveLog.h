#pragma once

#include <cxxabi.h>

#include <cmath>
#include <concepts>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

#include <fmt/format.h>

namespace Nivrel::GameData::PPSave {

// The type name shown in the wrong-type warning: the C++ name as the compiler spells it
// ("bool", "Nivrel::Analytics::PlayTimeData").
template <typename T>
std::string TypeName() {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(typeid(T).name());
}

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
        return TypeName<T>();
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
