#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Node.h"
#include "engine/core/Result.h"
#include "engine/ui/FieldReaderImpl.h"
#include "engine/ui/PrefabLoader.h"

namespace engine::ui {

// Builds one prefab's node tree into a root node: names, rects, active flags, components (made
// and configured through the loader's types), children and nested prefabs; then resolves the
// reference fields against the finished tree. Stops at the first error, which names the file,
// the node and the field. One builder serves one build.
class PrefabBuilder {
public:
    using Types = std::unordered_map<std::string, PrefabLoader::Configure>;

    PrefabBuilder(const Types& types, Node& root) : _types(types), _root(root) {}

    // Builds the JSON text; `file` names it in errors.
    Status Build(std::string_view text, const std::string& file);
    // Whether the prefab asks for its root to be active once built.
    bool RootActive() const { return _rootActive; }

private:
    // Where one node entry stands: its file, how many prefabs it is nested in, how deep in its
    // file's tree, and (for an entry that builds the root) where its active flag goes.
    struct EntryPlace {
        const std::string& file;
        int prefabDepth = 0;
        int level = 0;
        bool* rootActive = nullptr;
    };

    void BuildNode(const nlohmann::json& j, Node& node, const EntryPlace& place);
    // Each step returns false once the build has failed.
    bool BuildNestedPrefab(const nlohmann::json& j, Node& node, const EntryPlace& place,
                           const std::string& where);
    bool ApplyName(const nlohmann::json& j, Node& node, const EntryPlace& place,
                   std::string& where);
    bool ApplyActive(const nlohmann::json& j, Node& node, const EntryPlace& place,
                     const std::string& where);
    bool AddComponents(const nlohmann::json& list, Node& node, const std::string& where);
    bool AddChildren(const nlohmann::json& list, Node& node, const EntryPlace& place,
                     const std::string& where);
    void ResolveReferences();
    std::string PathOf(const Node& node) const;
    void Fail(std::string message);

    const Types& _types;
    Node& _root;
    std::string _error;
    std::vector<PendingReference> _pending;
    bool _rootActive = true;
};

}  // namespace engine::ui
