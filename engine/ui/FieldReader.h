#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Node.h"
#include "engine/ui/LayoutGroup.h"

namespace engine::ui {

// Reads the fields of one component entry of a prefab. Every reader leaves `out` unchanged when
// the field is absent and records an error (naming file, node and field) when it is malformed.
// Fields nobody read are reported as unknown once the component is configured.
class FieldReader {
public:
    class Impl;
    explicit FieldReader(Impl& impl) : _impl(impl) {}

    bool Has(std::string_view name) const;
    void Float(std::string_view name, float& out);
    void Double(std::string_view name, double& out);
    void Int(std::string_view name, int& out);
    void Bool(std::string_view name, bool& out);
    void String(std::string_view name, std::string& out);
    void Vector2(std::string_view name, Vec2& out);
    // "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] with channels from 0 to 1.
    void ColorValue(std::string_view name, Color& out);
    // [left, right, top, bottom] or {"left":…, "right":…, "top":…, "bottom":…}.
    void PaddingValue(std::string_view name, Padding& out);
    void StringList(std::string_view name, std::vector<std::string>& out);
    // A name from the table.
    template <typename E>
    void Enum(std::string_view name, E& out,
              std::initializer_list<std::pair<const char*, E>> names) {
        std::string value;
        if (!Has(name))
            return;
        String(name, value);
        for (auto& [n, v] : names) {
            if (value == n) {
                out = v;
                return;
            }
        }
        std::string allowed;
        for (auto& [n, v] : names)
            allowed += (allowed.empty() ? "" : ", ") + std::string(n);
        Fail(name, "\"" + value + "\" is not one of " + allowed);
    }
    // A node of the prefab (a slash path from the prefab's root; "" is the root), or a component
    // of type T on it. Resolved once the whole tree is built.
    template <typename T>
    void Ref(std::string_view name, Handle<T>& out) {
        std::string path;
        if (!Has(name))
            return;
        String(name, path);
        Defer(name, path, [&out](Node& node) -> bool {
            if constexpr (std::is_same_v<T, Node>) {
                out = &node;
                return true;
            } else {
                T* t = node.GetComponent<T>();
                out = t;
                return t != nullptr;
            }
        });
    }
    // A list of references, as Ref.
    template <typename T>
    void RefList(std::string_view name, std::vector<Handle<T>>& out) {
        std::vector<std::string> paths;
        StringList(name, paths);
        out.assign(paths.size(), Handle<T>());
        for (size_t i = 0; i < paths.size(); ++i) {
            Defer(name, paths[i], [&out, i](Node& node) -> bool {
                if constexpr (std::is_same_v<T, Node>) {
                    out[i] = &node;
                    return true;
                } else {
                    T* t = node.GetComponent<T>();
                    out[i] = t;
                    return t != nullptr;
                }
            });
        }
    }
    void Fail(std::string_view name, std::string_view message);

private:
    void Defer(std::string_view name, std::string path, std::function<bool(Node&)> resolve);
    Impl& _impl;
};

}  // namespace engine::ui
