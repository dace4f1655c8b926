#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/RectTransform.h"

namespace engine {

class Component;
class Engine;

// A point mapping from a node's own layout space to the canvas: canvas = origin + scale * local.
struct SpaceMap {
    Vec2 origin{0, 0};
    Vec2 scale{1, 1};
    Vec2 Apply(Vec2 p) const { return origin + scale * p; }
    Vec2 Inverse(Vec2 p) const { return {(p.x - origin.x) / scale.x, (p.y - origin.y) / scale.y}; }
};

// An element of the object tree. A node owns its children (sibling order is draw order) and its
// components. Destroying it is deferred to the end of the frame; handles then read as empty.
class Node final : public Object {
public:
    explicit Node(std::string name, Engine* engine = nullptr);
    ~Node() override;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    RectTransform& Rect() { return _rect; }
    const RectTransform& Rect() const { return _rect; }

    // The node's own flag; ActiveInHierarchy also needs every ancestor active.
    bool ActiveSelf() const { return _active; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    Node* Parent() const { return _parent; }
    const std::vector<std::unique_ptr<Node>>& Children() const { return _children; }
    size_t ChildCount() const { return _children.size(); }
    Node* Child(size_t index) const {
        return index < _children.size() ? _children[index].get() : nullptr;
    }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();

    // Creates a child at the end of the list and returns it.
    Node& AddChild(std::string name);
    // Moves this node under another parent (keeping its layout values), at the end of its children.
    void SetParent(Node& parent);
    // Finds a descendant by a slash path of names ("Panel/Title"); nullptr when absent.
    Node* Find(std::string_view path) const;
    // Depth-first search for a descendant with this name.
    Node* FindDeep(std::string_view name) const;
    std::string Path() const;

    // Creates a component, attaches it and returns it.
    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }
    template <typename T>
    T* GetComponent() const {
        for (auto& c : _components) {
            if (auto* t = dynamic_cast<T*>(c.get())) {
                return t;
            }
        }
        return nullptr;
    }
    template <typename T>
    T* GetComponentInChildren() const {
        if (auto* t = GetComponent<T>()) {
            return t;
        }
        for (auto& child : _children) {
            if (auto* t = child->GetComponentInChildren<T>()) {
                return t;
            }
        }
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren() const {
        std::vector<T*> found;
        Visit([&](const Node& n) {
            for (auto& c : n._components) {
                if (auto* t = dynamic_cast<T*>(c.get())) {
                    found.push_back(t);
                }
            }
        });
        return found;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

    // The node's rectangle on the canvas (y up, origin at the canvas's lower-left corner).
    engine::Rect WorldRect() const;
    // Maps this node's layout space (the space its own rectangle and its children live in) to the
    // canvas.
    SpaceMap ParentSpace() const;
    SpaceMap OwnSpace() const;
    // The canvas position of the pivot; setting it moves anchoredPosition.
    Vec2 WorldPosition() const;
    void SetWorldPosition(Vec2 position);

    // Keeps the node when a scene is loaded; roots only.
    void SetSurvivesSceneLoad(bool survives) { _survivesSceneLoad = survives; }
    bool SurvivesSceneLoad() const { return _survivesSceneLoad; }
    bool DestroyPending() const { return _destroyPending; }

    Engine* GetEngine() const { return _engine; }
    void Visit(const std::function<void(const Node&)>& visitor) const;
    // One line per node with its components, for debugging.
    std::string PrintTree(int depth = 0) const;
    std::string DebugDescription() const override;

private:
    friend class Engine;
    void Attach(std::unique_ptr<Component> component);
    void PropagateActive(bool wasActive);
    std::unique_ptr<Node> DetachChild(Node& child);

    std::string _name;
    Engine* _engine;
    Node* _parent = nullptr;
    RectTransform _rect;
    bool _active = true;
    bool _survivesSceneLoad = false;
    bool _destroyPending = false;
    std::vector<std::unique_ptr<Node>> _children;
    std::vector<std::unique_ptr<Component>> _components;
};

}  // namespace engine
