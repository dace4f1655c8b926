#pragma once

#include <string>
#include <typeinfo>

namespace engine {

// The C++ name the compiler gives a mangled type name ("engine::Node"); the mangled name itself
// when it cannot be demangled.
std::string Demangle(const char* mangled);

// The readable name of a type.
inline std::string TypeName(const std::type_info& type) {
    return Demangle(type.name());
}
template <typename T>
std::string TypeName() {
    return TypeName(typeid(T));
}

}  // namespace engine
