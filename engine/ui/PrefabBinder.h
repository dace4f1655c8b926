#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "engine/core/Demangle.h"
#include "engine/core/Node.h"
#include "engine/core/Result.h"

namespace engine::ui {

// Binds a screen's configured fields to named children of its prefab, collecting the first error:
//   PrefabBinder bind(root, "ui/Menu.json");
//   title = bind.Bind<Text>("Panel/Title");
//   if (!bind.Ok()) return bind.Error();
class PrefabBinder {
public:
    PrefabBinder(Node& root, std::string file) : _root(root), _file(std::move(file)) {}

    Node* BindNode(std::string_view path);
    template <typename T>
    T* Bind(std::string_view path) {
        Node* node = BindNode(path);
        if (node == nullptr)
            return nullptr;
        T* t = node->GetComponent<T>();
        if (t == nullptr)
            Fail(path, "has no " + engine::TypeName<T>());
        return t;
    }
    bool Ok() const { return _error.empty(); }
    Error GetError() const { return Error{_error}; }
    Status ToStatus() const { return Ok() ? Status{} : Status{GetError()}; }

private:
    void Fail(std::string_view path, std::string_view what);
    Node& _root;
    std::string _file;
    std::string _error;
};

}  // namespace engine::ui
