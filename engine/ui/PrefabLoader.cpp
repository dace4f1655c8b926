/*
 * Keeps the registry of component types and turns prefab text into live nodes. The public entry
 * points read the text where needed, create an empty node under a parent or as a root, and hand
 * both to BuildInto, which runs a PrefabBuilder over them. A failed build destroys that node, so
 * the caller gets either a finished tree or an error.
 */
#include "engine/ui/PrefabLoader.h"

#include "engine/core/Engine.h"
#include "engine/ui/PrefabBuilder.h"
#include "engine/ui/PrefabFile.h"

namespace engine::ui {

void RegisterEngineComponents(PrefabLoader& loader);

PrefabLoader::PrefabLoader() {
    RegisterEngineComponents(*this);
}
PrefabLoader::~PrefabLoader() = default;

PrefabLoader& PrefabLoader::Of(Engine& engine) {
    return engine.Get<PrefabLoader>();
}

PrefabLoader& PrefabLoader::Default() {
    return Of(Engine::Current());
}

// Registering a type name again replaces its earlier configure function.
void PrefabLoader::Register(std::string type, Configure configure) {
    _types[std::move(type)] = std::move(configure);
}

bool PrefabLoader::IsRegistered(std::string_view type) const {
    return _types.contains(std::string(type));
}

Result<Node*> PrefabLoader::BuildInto(std::string_view json, std::string_view fileName,
                                      Node& node) const {
    // The node stays inactive while it is built, so that no component wakes before its fields
    // and references are set.
    node.SetActive(false);
    PrefabBuilder builder(_types, node);
    if (auto built = builder.Build(json, std::string(fileName)); !built) {
        // The engine is needed to destroy the partly built node; the current engine stands in when
        // the node has none.
        if (auto* engine =
                node.GetEngine() != nullptr ? node.GetEngine() : Engine::CurrentOrNull()) {
            engine->Destroy(node);
        }
        return Error{built.Message()};
    }
    // Only now may the root become active, and only if the prefab asks for it.
    node.SetActive(builder.RootActive());
    return &node;
}

Result<Node*> PrefabLoader::InstantiateText(std::string_view json, std::string_view fileName,
                                            Node& parent) const {
    return BuildInto(json, fileName, parent.AddChild("Prefab"));
}

Result<Node*> PrefabLoader::Instantiate(std::string_view path, Node& parent) const {
    // The file is read before a child is added, so an unreadable path leaves the parent unchanged.
    auto text = PrefabFile::ReadText(PrefabFile::ContentRootFor(&parent), path);
    if (!text) {
        return text.GetError();
    }
    return InstantiateText(*text, path, parent);
}

Result<Node*> PrefabLoader::InstantiateRoot(std::string_view path, Engine& engine) const {
    auto text = PrefabFile::ReadText(engine.ContentDir(), path);
    if (!text) {
        return text.GetError();
    }
    return BuildInto(*text, path, engine.CreateRoot("Prefab"));
}

}  // namespace engine::ui
