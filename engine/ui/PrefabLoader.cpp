#include "engine/ui/PrefabLoader.h"

#include <cxxabi.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"

namespace engine::ui {

void RegisterEngineComponents(PrefabLoader& loader);

using Json = nlohmann::json;

namespace {

struct Deferred {
    std::string where;
    std::string path;
    std::function<bool(Node&)> resolve;
};

std::string Describe(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::string:
            return "a text";
        case Json::value_t::array:
            return "a list";
        case Json::value_t::object:
            return "an object";
        default:
            return "a number";
    }
}

// A content-relative path that cannot leave the content root.
bool IsSafeRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) {
        return false;
    }
    std::filesystem::path p{std::string(path)};
    for (auto& part : p) {
        if (part == "..")
            return false;
    }
    return true;
}

Result<std::string> ReadPrefabText(std::string_view path) {
    if (!IsSafeRelativePath(path)) {
        return Error{fmt::format(
            "{}: a prefab path must be relative to the content root, without \"..\"", path)};
    }
    auto* engine = Engine::CurrentOrNull();
    std::filesystem::path root =
        engine != nullptr ? engine->ContentDir() : std::filesystem::path(".");
    std::ifstream in(root / std::string(path), std::ios::binary);
    if (!in) {
        return Error{fmt::format("{}: cannot open the prefab file", path)};
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

Result<Json> ReadJsonFile(std::string_view path) {
    auto text = ReadPrefabText(path);
    if (!text.Ok()) {
        return Error{text.Message()};
    }
    Json j = Json::parse(text.Value(), nullptr, false);
    if (j.is_discarded()) {
        return Error{fmt::format("{}: not valid JSON", path)};
    }
    return j;
}

}  // namespace

class FieldReader::Impl {
public:
    Impl(const Json& object, std::string where, std::string& error, std::vector<Deferred>& deferred)
        : object(object), where(std::move(where)), error(error), deferred(deferred) {}

    const Json* Get(std::string_view name) {
        auto it = object.find(std::string(name));
        if (it == object.end())
            return nullptr;
        read.insert(std::string(name));
        return &*it;
    }
    void Fail(std::string_view field, std::string_view message) {
        if (error.empty()) {
            error = fmt::format("{}.{}: {}", where, field, message);
        }
    }

    const Json& object;
    std::string where;
    std::string& error;
    std::vector<Deferred>& deferred;
    std::set<std::string> read;
};

bool FieldReader::Has(std::string_view name) const {
    return _impl.object.contains(std::string(name));
}
void FieldReader::Fail(std::string_view name, std::string_view message) {
    _impl.Fail(name, message);
}

namespace {
// Reads one scalar field: absent leaves `out`, the wrong JSON type is an error naming what was
// expected.
template <typename T>
void ReadScalar(FieldReader::Impl& impl, std::string_view name, T& out,
                bool (Json::*isType)() const noexcept, const char* expected) {
    if (auto* j = impl.Get(name)) {
        if (((*j).*isType)())
            out = j->get<T>();
        else
            impl.Fail(name, std::string("expected ") + expected + ", found " + Describe(*j));
    }
}
}  // namespace

void FieldReader::Float(std::string_view name, float& out) {
    ReadScalar(_impl, name, out, &Json::is_number, "a number");
}
void FieldReader::Double(std::string_view name, double& out) {
    ReadScalar(_impl, name, out, &Json::is_number, "a number");
}
void FieldReader::Int(std::string_view name, int& out) {
    ReadScalar(_impl, name, out, &Json::is_number_integer, "a whole number");
}
void FieldReader::Bool(std::string_view name, bool& out) {
    ReadScalar(_impl, name, out, &Json::is_boolean, "true or false");
}
void FieldReader::String(std::string_view name, std::string& out) {
    ReadScalar(_impl, name, out, &Json::is_string, "a text");
}
void FieldReader::StringList(std::string_view name, std::vector<std::string>& out) {
    if (auto* j = _impl.Get(name)) {
        if (!j->is_array()) {
            _impl.Fail(name, "expected a list of texts, found " + Describe(*j));
            return;
        }
        std::vector<std::string> values;
        for (auto& item : *j) {
            if (!item.is_string()) {
                _impl.Fail(name,
                           "expected a list of texts, found an item that is " + Describe(item));
                return;
            }
            values.push_back(item.get<std::string>());
        }
        out = std::move(values);
    }
}

namespace {
bool ReadNumbers(const Json& j, size_t min, size_t max, std::vector<float>& out) {
    if (!j.is_array() || j.size() < min || j.size() > max)
        return false;
    for (auto& v : j) {
        if (!v.is_number())
            return false;
        out.push_back(v.get<float>());
    }
    return true;
}

bool ParseHexColor(const std::string& s, Color& out) {
    if (s.size() != 7 && s.size() != 9)
        return false;
    if (s[0] != '#')
        return false;
    unsigned values[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < (s.size() - 1) / 2; ++i) {
        char* end = nullptr;
        std::string byte = s.substr(1 + i * 2, 2);
        values[i] = static_cast<unsigned>(std::strtoul(byte.c_str(), &end, 16));
        if (end != byte.c_str() + 2)
            return false;
    }
    out = {values[0] / 255.0f, values[1] / 255.0f, values[2] / 255.0f, values[3] / 255.0f};
    return true;
}
}  // namespace

void FieldReader::Vector2(std::string_view name, Vec2& out) {
    if (auto* j = _impl.Get(name)) {
        std::vector<float> v;
        if (ReadNumbers(*j, 2, 2, v))
            out = {v[0], v[1]};
        else
            _impl.Fail(name, "expected [x, y], found " + Describe(*j));
    }
}

void FieldReader::ColorValue(std::string_view name, Color& out) {
    if (auto* j = _impl.Get(name)) {
        std::vector<float> v;
        if (j->is_string()) {
            if (!ParseHexColor(j->get<std::string>(), out)) {
                _impl.Fail(name, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found \"" +
                                     j->get<std::string>() + "\"");
            }
        } else if (ReadNumbers(*j, 3, 4, v)) {
            out = {v[0], v[1], v[2], v.size() == 4 ? v[3] : 1.0f};
        } else {
            _impl.Fail(name,
                       "expected a colour \"#RRGGBB\" or [r, g, b, a], found " + Describe(*j));
        }
    }
}

void FieldReader::PaddingValue(std::string_view name, Padding& out) {
    if (auto* j = _impl.Get(name)) {
        std::vector<float> v;
        if (ReadNumbers(*j, 4, 4, v)) {
            out = {v[0], v[1], v[2], v[3]};
        } else if (j->is_object()) {
            Padding p = out;
            for (auto& [key, value] : j->items()) {
                if (!value.is_number()) {
                    _impl.Fail(name, "expected numbers for left, right, top, bottom");
                    return;
                }
                float f = value.get<float>();
                if (key == "left")
                    p.left = f;
                else if (key == "right")
                    p.right = f;
                else if (key == "top")
                    p.top = f;
                else if (key == "bottom")
                    p.bottom = f;
                else {
                    _impl.Fail(name, "unknown side \"" + key + "\"");
                    return;
                }
            }
            out = p;
        } else {
            _impl.Fail(name, "expected [left, right, top, bottom], found " + Describe(*j));
        }
    }
}

void FieldReader::Defer(std::string_view name, std::string path,
                        std::function<bool(Node&)> resolve) {
    _impl.deferred.push_back(
        {fmt::format("{}.{}", _impl.where, name), std::move(path), std::move(resolve)});
}

namespace {

std::string RelativePath(const Node& node, const Node& root) {
    if (&node == &root)
        return root.Name();
    std::string path = node.Name();
    for (const Node* n = node.Parent(); n != nullptr && n != &root; n = n->Parent())
        path = n->Name() + "/" + path;
    return root.Name() + "/" + path;
}

void ApplyRect(const Json& j, RectTransform& r, const std::string& where, std::string& error) {
    auto fail = [&](const std::string& field, const std::string& msg) {
        if (error.empty())
            error = fmt::format("{}: rect.{}: {}", where, field, msg);
    };
    if (!j.is_object()) {
        fail("", "expected an object, found " + Describe(j));
        return;
    }
    static const std::set<std::string> keys = {"anchorMin",        "anchorMax", "pivot",
                                               "anchoredPosition", "sizeDelta", "scale",
                                               "offsetMin",        "offsetMax", "stretch"};
    for (auto& [key, value] : j.items()) {
        if (!keys.contains(key))
            fail(key, "unknown field");
    }
    if (auto it = j.find("stretch"); it != j.end()) {
        if (!it->is_boolean())
            fail("stretch", "expected true or false, found " + Describe(*it));
        else if (it->get<bool>())
            r.Stretch();
    }
    auto vec = [&](const char* key, Vec2& out) {
        if (auto it = j.find(key); it != j.end()) {
            std::vector<float> v;
            if (ReadNumbers(*it, 2, 2, v))
                out = {v[0], v[1]};
            else
                fail(key, "expected [x, y], found " + Describe(*it));
        }
    };
    vec("anchorMin", r.anchorMin);
    vec("anchorMax", r.anchorMax);
    vec("pivot", r.pivot);
    vec("anchoredPosition", r.anchoredPosition);
    vec("sizeDelta", r.sizeDelta);
    if (auto it = j.find("scale"); it != j.end()) {
        std::vector<float> v;
        if (ReadNumbers(*it, 2, 3, v))
            r.localScale = {v[0], v[1], v.size() == 3 ? v[2] : 1.0f};
        else
            fail("scale", "expected [x, y] or [x, y, z], found " + Describe(*it));
    }
    if (j.contains("offsetMin") || j.contains("offsetMax")) {
        Vec2 min = r.OffsetMin(), max = r.OffsetMax();
        vec("offsetMin", min);
        vec("offsetMax", max);
        r.SetOffsets(min, max);
    }
}

}  // namespace

PrefabLoader::PrefabLoader() {
    RegisterEngineComponents(*this);
}
PrefabLoader::~PrefabLoader() = default;

PrefabLoader& PrefabLoader::Default() {
    static PrefabLoader loader;
    return loader;
}

void PrefabLoader::Register(std::string type, Configure configure) {
    _types[std::move(type)] = std::move(configure);
}

bool PrefabLoader::IsRegistered(std::string_view type) const {
    return _types.contains(std::string(type));
}

namespace {
// Nodes nested deeper than this are refused: a screen never needs it, and a broken or hostile
// file must not exhaust the stack.
constexpr int kMaxLevels = 64;

// Builds one node entry with the loader's component types. `depth` counts nested prefabs,
// `level` nested children.
void BuildNode(const std::unordered_map<std::string, PrefabLoader::Configure>& types, const Json& j,
               Node& node, Node& root, const std::string& file, int depth, int level,
               std::string& error, std::vector<Deferred>& deferred, bool* rootActive) {
    if (!error.empty())
        return;
    if (j.is_object()) {
        // Errors name the node as the file names it.
        if (auto it = j.find("name"); it != j.end() && it->is_string() &&
                                      !it->get<std::string>().empty() &&
                                      it->get<std::string>().find('/') == std::string::npos) {
            node.SetName(it->get<std::string>());
        }
    }
    if (level > kMaxLevels) {
        error = fmt::format("{}: nodes are nested more than {} levels deep", file, kMaxLevels);
        return;
    }
    std::string where = fmt::format("{}: {}", file, RelativePath(node, root));
    if (!j.is_object()) {
        error = fmt::format("{}: a node must be an object, found {}", where, Describe(j));
        return;
    }
    static const std::set<std::string> keys = {"name",       "active",   "rect",
                                               "components", "children", "prefab"};
    for (auto& [key, value] : j.items()) {
        if (!keys.contains(key)) {
            error = fmt::format("{}: unknown field \"{}\"", where, key);
            return;
        }
    }
    if (auto it = j.find("prefab"); it != j.end()) {
        if (!it->is_string()) {
            error = fmt::format("{}: prefab: expected a text, found {}", where, Describe(*it));
            return;
        }
        if (depth > 16) {
            error = fmt::format("{}: prefab: nested too deeply (a prefab that contains itself?)",
                                where);
            return;
        }
        std::string nestedFile = it->get<std::string>();
        auto nested = ReadJsonFile(nestedFile);
        if (!nested) {
            error = fmt::format("{}: prefab: {}", where, nested.Message());
            return;
        }
        bool nestedActive = true;
        BuildNode(types, *nested, node, root, nestedFile, depth + 1, level, error, deferred,
                  &nestedActive);
        if (!error.empty())
            return;
        if (&node != &root)
            node.SetActive(nestedActive);
        else if (rootActive != nullptr)
            *rootActive = nestedActive;
    }
    if (auto it = j.find("name"); it != j.end()) {
        if (!it->is_string() || it->get<std::string>().empty() ||
            it->get<std::string>().find('/') != std::string::npos) {
            error = fmt::format("{}: name: expected a non-empty text without \"/\"", where);
            return;
        }
        node.SetName(it->get<std::string>());
        where = fmt::format("{}: {}", file, RelativePath(node, root));
    }
    if (auto it = j.find("rect"); it != j.end()) {
        ApplyRect(*it, node.Rect(), where, error);
        if (!error.empty())
            return;
    }
    if (auto it = j.find("active"); it != j.end()) {
        if (!it->is_boolean()) {
            error =
                fmt::format("{}: active: expected true or false, found {}", where, Describe(*it));
            return;
        }
        // The prefab's root stays inactive until the whole tree is configured.
        if (&node == &root && rootActive != nullptr)
            *rootActive = it->get<bool>();
        else
            node.SetActive(it->get<bool>());
    }
    if (auto it = j.find("components"); it != j.end()) {
        if (!it->is_array()) {
            error = fmt::format("{}: components: expected a list, found {}", where, Describe(*it));
            return;
        }
        for (size_t i = 0; i < it->size(); ++i) {
            const Json& entry = (*it)[i];
            auto type = entry.is_object() ? entry.find("type") : entry.end();
            if (!entry.is_object() || type == entry.end() || !type->is_string()) {
                error = fmt::format("{}: components[{}]: expected an object with a \"type\" text",
                                    where, i);
                return;
            }
            std::string typeName = type->get<std::string>();
            auto found = types.find(typeName);
            if (found == types.end()) {
                error = fmt::format("{}: components[{}]: unknown component type \"{}\"", where, i,
                                    typeName);
                return;
            }
            FieldReader::Impl impl(entry, fmt::format("{}: {}", where, typeName), error, deferred);
            impl.read.insert("type");
            FieldReader reader(impl);
            found->second(node, reader);
            if (!error.empty())
                return;
            for (auto& [key, value] : entry.items()) {
                if (!impl.read.contains(key)) {
                    error = fmt::format("{}: {}.{}: unknown field", where, typeName, key);
                    return;
                }
            }
        }
    }
    if (auto it = j.find("children"); it != j.end()) {
        if (!it->is_array()) {
            error = fmt::format("{}: children: expected a list, found {}", where, Describe(*it));
            return;
        }
        for (size_t i = 0; i < it->size(); ++i) {
            Node& child = node.AddChild(fmt::format("Child{}", node.ChildCount()));
            BuildNode(types, (*it)[i], child, root, file, depth, level + 1, error, deferred,
                      nullptr);
            if (!error.empty())
                return;
        }
    }
}
}  // namespace

Result<Node*> PrefabLoader::BuildInto(std::string_view json, std::string_view fileName,
                                      Node& node) const {
    // The node stays inactive while it is built, so that no component wakes before its fields
    // and references are set.
    node.SetActive(false);
    std::string error;
    std::vector<Deferred> deferred;
    bool active = true;
    std::string file(fileName);
    Json j = Json::parse(json, nullptr, false);
    if (j.is_discarded()) {
        error = fmt::format("{}: not valid JSON", fileName);
    } else {
        BuildNode(_types, j, node, node, file, 0, 0, error, deferred, &active);
    }
    for (auto& d : deferred) {
        if (!error.empty())
            break;
        Node* target = d.path.empty() ? &node : node.Find(d.path);
        if (target == nullptr) {
            error = fmt::format("{}: no node \"{}\" in the prefab", d.where, d.path);
        } else if (!d.resolve(*target)) {
            error = fmt::format("{}: node \"{}\" lacks the component this field needs", d.where,
                                d.path);
        }
    }
    if (!error.empty()) {
        if (auto* engine =
                node.GetEngine() != nullptr ? node.GetEngine() : Engine::CurrentOrNull()) {
            engine->Destroy(node);
        }
        return Error{error};
    }
    node.SetActive(active);
    return &node;
}

Result<Node*> PrefabLoader::InstantiateText(std::string_view json, std::string_view fileName,
                                            Node& parent) const {
    return BuildInto(json, fileName, parent.AddChild("Prefab"));
}

Result<Node*> PrefabLoader::Instantiate(std::string_view path, Node& parent) const {
    auto text = ReadPrefabText(path);
    if (!text) {
        return text.GetError();
    }
    return InstantiateText(*text, path, parent);
}

Result<Node*> PrefabLoader::InstantiateRoot(std::string_view path, Engine& engine) const {
    auto text = ReadPrefabText(path);
    if (!text) {
        return text.GetError();
    }
    return BuildInto(*text, path, engine.CreateRoot("Prefab"));
}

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
