/*
 * Turns prefab JSON into a node tree below a given root. Build parses the text, BuildNode fills
 * one node and recurses through nested prefabs and children, and ResolveReferences then connects
 * the fields that point at other nodes. The steps share _error, which keeps the first failure and
 * stops the remaining work, and _pending, which collects references while components are read. On
 * failure the nodes built so far stay under the root.
 */
#include "engine/ui/PrefabBuilder.h"

#include <set>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/json/JsonValue.h"
#include "engine/ui/PrefabFile.h"
#include "engine/ui/RectFields.h"

namespace engine::ui {

using json::Json;

namespace {

// Nodes nested deeper than this are refused: a screen never needs it, and a broken or hostile
// file must not exhaust the stack.
constexpr int kMaxLevels = 64;
// Prefabs nested deeper than this are taken for a prefab that contains itself.
constexpr int kMaxPrefabDepth = 16;

// The slash separates names in node paths, so a name containing one could not be found by path.
bool IsNodeName(const Json& j) {
    return j.is_string() && !j.get<std::string>().empty() &&
           j.get<std::string>().find('/') == std::string::npos;
}

}  // namespace

void PrefabBuilder::Fail(std::string message) {
    if (_error.empty())
        _error = std::move(message);
}

std::string PrefabBuilder::PathOf(const Node& node) const {
    if (&node == &_root)
        return _root.Name();
    // Names from the node up to the root, joined the other way round.
    std::vector<const std::string*> names{&node.Name()};
    // For a node Title inside Panel under the root Menu, the names collected are Title, Panel, and
    // the result is "Menu/Panel/Title".
    for (const Node* n = node.Parent(); n != nullptr && n != &_root; n = n->Parent())
        names.push_back(&n->Name());
    std::string path = _root.Name();
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        path += '/';
        path += **it;
    }
    return path;
}

Status PrefabBuilder::Build(std::string_view text, const std::string& file) {
    auto parsed = json::Parse(text);
    if (!parsed) {
        return Error{fmt::format("{}: not valid JSON: {}", file, parsed.Message())};
    }
    BuildNode(*parsed, _root, {file, 0, 0, &_rootActive});
    // Must follow the whole build, since a field may refer to a node that comes later in the file.
    ResolveReferences();
    if (!_error.empty())
        return Error{_error};
    return {};
}

void PrefabBuilder::BuildNode(const Json& j, Node& node, const EntryPlace& place) {
    if (!_error.empty())
        return;
    // Errors name the node as the file names it.
    if (j.is_object()) {
        // An unusable name is passed over here and reported by ApplyName, once the path for the
        // message is known.
        if (auto it = j.find("name"); it != j.end() && IsNodeName(*it))
            node.SetName(it->get<std::string>());
    }
    // The root is level 0, so level 64 is still built and 65 is refused.
    if (place.level > kMaxLevels) {
        Fail(fmt::format("{}: nodes are nested more than {} levels deep", place.file, kMaxLevels));
        return;
    }
    std::string where = fmt::format("{}: {}", place.file, PathOf(node));
    if (!j.is_object()) {
        Fail(fmt::format("{}: a node must be an object, found {}", where, json::Describe(j)));
        return;
    }
    static const std::set<std::string> keys = {"name",       "active",   "rect",
                                               "components", "children", "prefab"};
    // Unknown keys are errors, so a misspelled field is reported instead of being silently
    // ignored.
    for (const auto& [key, value] : j.items()) {
        if (!keys.contains(key)) {
            Fail(fmt::format("{}: unknown field \"{}\"", where, key));
            return;
        }
    }
    // The nested prefab goes first, so that this entry's own name and rect override what it set
    // and its components and children are added to those it brought. ApplyName also restores the
    // name that the nested root may have replaced, and refreshes the path in where.
    if (!BuildNestedPrefab(j, node, place, where) || !ApplyName(j, node, place, where))
        return;
    if (auto it = j.find("rect"); it != j.end()) {
        ApplyRectFields(*it, node.Rect(), where, _error);
        if (!_error.empty())
            return;
    }
    if (!ApplyActive(j, node, place, where))
        return;
    if (auto it = j.find("components"); it != j.end() && !AddComponents(*it, node, where))
        return;
    if (auto it = j.find("children"); it != j.end())
        AddChildren(*it, node, place, where);
}

bool PrefabBuilder::BuildNestedPrefab(const Json& j, Node& node, const EntryPlace& place,
                                      const std::string& where) {
    auto it = j.find("prefab");
    if (it == j.end())
        return true;
    if (!it->is_string()) {
        Fail(fmt::format("{}: prefab: expected a text, found {}", where, json::Describe(*it)));
        return false;
    }
    // The top file has depth 0 and each nested file adds one. A prefab that contains itself would
    // otherwise recurse without end, because its level does not grow.
    if (place.prefabDepth > kMaxPrefabDepth) {
        Fail(fmt::format("{}: prefab: nested too deeply (a prefab that contains itself?)", where));
        return false;
    }
    std::string nestedFile = it->get<std::string>();
    auto nested = PrefabFile::ReadJson(PrefabFile::ContentRootFor(&_root), nestedFile);
    if (!nested) {
        Fail(fmt::format("{}: prefab: {}", where, nested.Message()));
        return false;
    }
    bool nestedActive = true;
    // The nested file's root entry is applied to this same node, not to a new child, so the level
    // stays the same. Errors inside it name the nested file.
    BuildNode(*nested, node, {nestedFile, place.prefabDepth + 1, place.level, &nestedActive});
    if (!_error.empty())
        return false;
    if (&node != &_root)
        node.SetActive(nestedActive);
    else if (place.rootActive != nullptr)
        *place.rootActive = nestedActive;
    return true;
}

bool PrefabBuilder::ApplyName(const Json& j, Node& node, const EntryPlace& place,
                              std::string& where) {
    auto it = j.find("name");
    if (it == j.end())
        return true;
    if (!IsNodeName(*it)) {
        Fail(fmt::format("{}: name: expected a non-empty text without \"/\"", where));
        return false;
    }
    node.SetName(it->get<std::string>());
    where = fmt::format("{}: {}", place.file, PathOf(node));
    return true;
}

bool PrefabBuilder::ApplyActive(const Json& j, Node& node, const EntryPlace& place,
                                const std::string& where) {
    auto it = j.find("active");
    if (it == j.end())
        return true;
    if (!it->is_boolean()) {
        Fail(fmt::format("{}: active: expected true or false, found {}", where,
                         json::Describe(*it)));
        return false;
    }
    // The prefab's root stays inactive until the whole tree is configured.
    if (&node == &_root && place.rootActive != nullptr)
        *place.rootActive = it->get<bool>();
    else
        node.SetActive(it->get<bool>());
    return true;
}

bool PrefabBuilder::AddComponents(const Json& list, Node& node, const std::string& where) {
    if (!list.is_array()) {
        Fail(fmt::format("{}: components: expected a list, found {}", where, json::Describe(list)));
        return false;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& entry = list[i];
        // The object test comes first because find is only meaningful on an object; the check
        // below rejects the other cases.
        auto type = entry.is_object() ? entry.find("type") : entry.end();
        if (!entry.is_object() || type == entry.end() || !type->is_string()) {
            Fail(fmt::format("{}: components[{}]: expected an object with a \"type\" text", where,
                             i));
            return false;
        }
        std::string typeName = type->get<std::string>();
        auto found = _types.find(typeName);
        if (found == _types.end()) {
            Fail(fmt::format("{}: components[{}]: unknown component type \"{}\"", where, i,
                             typeName));
            return false;
        }
        // The reader reports problems into _error and queues references to other nodes in
        // _pending.
        FieldReader::Impl impl(entry, fmt::format("{}: {}", where, typeName), _error, _pending);
        // The type was consumed above; unmarked, it would be reported as an unknown field below.
        impl.fields.MarkRead("type");
        FieldReader reader(impl);
        found->second(node, reader);
        // Checked before the unread fields, because a component that failed midway may not have
        // read them all.
        if (!_error.empty())
            return false;
        // Whatever the component did not ask for is unknown to it. A Text entry with a stray
        // "colr" fails with "Text.colr: unknown field".
        if (auto unread = impl.fields.UnreadFields(); !unread.empty()) {
            Fail(fmt::format("{}: {}.{}: unknown field", where, typeName, unread.front()));
            return false;
        }
    }
    return true;
}

bool PrefabBuilder::AddChildren(const Json& list, Node& node, const EntryPlace& place,
                                const std::string& where) {
    if (!list.is_array()) {
        Fail(fmt::format("{}: children: expected a list, found {}", where, json::Describe(list)));
        return false;
    }
    for (const Json& entry : list) {
        // A fallback name for entries without one, taken from the count before the child is added.
        // If a nested prefab already brought two children, the first unnamed entry here becomes
        // "Child2".
        Node& child = node.AddChild(fmt::format("Child{}", node.ChildCount()));
        // Children belong to the same file, so only the level grows. They get no rootActive, so
        // their active value is set on the node directly.
        BuildNode(entry, child, {place.file, place.prefabDepth, place.level + 1, nullptr});
        if (!_error.empty())
            return false;
    }
    return true;
}

void PrefabBuilder::ResolveReferences() {
    for (auto& reference : _pending) {
        if (!_error.empty())
            return;
        // An empty path refers to the root.
        Node* target = reference.path.empty() ? &_root : _root.Find(reference.path);
        if (target == nullptr) {
            // resolve connects the field and returns false when the target lacks the needed
            // component. The first failure ends the loop on its next pass.
            Fail(fmt::format("{}: no node \"{}\" in the prefab", reference.where, reference.path));
        } else if (!reference.resolve(*target)) {
            Fail(fmt::format("{}: node \"{}\" lacks the component this field needs",
                             reference.where, reference.path));
        }
    }
}

}  // namespace engine::ui
