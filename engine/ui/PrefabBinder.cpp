#include "engine/ui/PrefabBinder.h"

#include <cxxabi.h>

#include <cstdlib>

#include <fmt/format.h>

namespace engine::ui {

Node* PrefabBinder::BindNode(std::string_view path) {
    Node* node = path.empty() ? &_root : _root.Find(path);
    if (node == nullptr)
        Fail(path, "is missing");
    return node;
}

std::string PrefabBinder::TypeName(const char* mangled) {
    int status = 0;
    char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = status == 0 && name != nullptr ? name : mangled;
    std::free(name);
    return out;
}

void PrefabBinder::Fail(std::string_view path, std::string_view what) {
    if (_error.empty()) {
        _error = fmt::format("{}: child \"{}\" {}", _file, path, what);
    }
}

}  // namespace engine::ui
