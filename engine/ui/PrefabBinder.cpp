/*
 * Looks up prefab children by path and remembers the first failure, so a caller can bind many
 * fields and check once.
 */
#include "engine/ui/PrefabBinder.h"

#include <fmt/format.h>

namespace engine::ui {

Node* PrefabBinder::BindNode(std::string_view path) {
    // An empty path means the root itself.
    Node* node = path.empty() ? &_root : _root.Find(path);
    if (node == nullptr)
        Fail(path, "is missing");
    return node;
}

void PrefabBinder::Fail(std::string_view path, std::string_view what) {
    if (_error.empty()) {
        _error = fmt::format("{}: child \"{}\" {}", _file, path, what);
    }
}

}  // namespace engine::ui
