#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/core/Node.h"
#include "engine/core/Result.h"
#include "engine/ui/FieldReader.h"
#include "engine/ui/PrefabBinder.h"

namespace engine {
class Engine;
}

namespace engine::ui {

// Instantiates screens described as JSON node trees (see engine/ui/PREFABS.md). Component types
// are created by name from a registry; the engine's widgets are registered at construction and
// the game registers its own. Each engine has its own loader, so types registered in one engine
// are unknown to another.
class PrefabLoader {
public:
    using Configure = std::function<void(Node&, FieldReader&)>;

    PrefabLoader();
    ~PrefabLoader();
    PrefabLoader(const PrefabLoader&) = delete;
    PrefabLoader& operator=(const PrefabLoader&) = delete;

    // The engine's loader, made (with the engine's widgets registered) on first use.
    static PrefabLoader& Of(Engine& engine);
    // The running engine's loader.
    static PrefabLoader& Default();

    void Register(std::string type, Configure configure);
    template <typename T>
    void Register(std::string type, std::function<void(T&, FieldReader&)> configure = {}) {
        Register(std::move(type),
                 [configure = std::move(configure)](Node& node, FieldReader& fields) {
                     T& component = node.AddComponent<T>();
                     if (configure)
                         configure(component, fields);
                 });
    }
    bool IsRegistered(std::string_view type) const;

    // Builds the prefab at `path` (under the content root) as the last child of `parent`.
    Result<Node*> Instantiate(std::string_view path, Node& parent) const;
    // Builds it as a new root of the engine.
    Result<Node*> InstantiateRoot(std::string_view path, Engine& engine) const;
    // Builds from JSON text; `fileName` names it in errors and resolves nested prefabs' paths.
    Result<Node*> InstantiateText(std::string_view json, std::string_view fileName,
                                  Node& parent) const;

private:
    Result<Node*> BuildInto(std::string_view json, std::string_view fileName, Node& node) const;
    std::unordered_map<std::string, Configure> _types;
};

}  // namespace engine::ui
