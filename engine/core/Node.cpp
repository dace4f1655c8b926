/*
 * Implements the object tree: each node owns its children and components, and holds a plain
 * pointer back to its parent. A node counts as active only when it and all its ancestors are, so
 * whatever changes a flag or a parent records the old state first and then lets PropagateActive
 * run the component hooks where the result differs. Positions and rectangles come from
 * NodeGeometry, expressed through the parent's space.
 */
#include "engine/core/Node.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Component.h"
#include "engine/core/Demangle.h"
#include "engine/core/Engine.h"
#include "engine/core/NodeGeometry.h"
#include "engine/core/Verify.h"

namespace engine {

Node::Node(std::string name, Engine* engine) : _name(std::move(name)), _engine(engine) {}

Node::~Node() {
    // Children go first so that no component outlives the node it sits on.
    _children.clear();
    // Popped one by one so that components go in reverse order of attachment.
    while (!_components.empty()) {
        _components.pop_back();
    }
}

bool Node::ActiveInHierarchy() const {
    for (const Node* n = this; n != nullptr; n = n->_parent) {
        if (!n->_active) {
            return false;
        }
    }
    return true;
}

void Node::SetActive(bool active) {
    if (_active == active) {
        return;
    }
    // Must be read before the flag changes, as PropagateActive finds a change by comparing old and
    // new. Under an inactive parent both are false and no hook runs.
    bool wasActive = ActiveInHierarchy();
    _active = active;
    PropagateActive(wasActive);
}

void Node::PropagateActive(bool wasActive) {
    bool isActive = ActiveInHierarchy();
    if (wasActive == isActive) {
        return;
    }
    // Snapshot: hooks may add or remove children and components.
    std::vector<Handle<Component>> components;
    for (auto& c : _components) {
        components.emplace_back(c.get());
    }
    // A handle reads as null once its component is gone, so one destroyed by an earlier hook is
    // skipped.
    for (auto& handle : components) {
        if (auto* c = handle.Get()) {
            if (isActive) {
                c->RunAwakeAndEnable();
            } else {
                c->RunDisable();
            }
        }
    }
    std::vector<Handle<Node>> children;
    for (auto& child : _children) {
        children.emplace_back(child.get());
    }
    for (auto& handle : children) {
        // A child switched off itself was inactive before and still is, so its whole subtree is
        // left alone. The others shared this node's old state, which is why wasActive can be
        // passed down.
        if (auto* child = handle.Get(); child != nullptr && child->_active) {
            child->PropagateActive(wasActive);
        }
    }
}

// Roots take their place from the engine's list, or 0 when they aren't in it.
int Node::SiblingIndex() const {
    if (_parent == nullptr) {
        if (_engine != nullptr) {
            auto& roots = _engine->Roots();
            for (size_t i = 0; i < roots.size(); ++i) {
                if (roots[i].get() == this) {
                    return static_cast<int>(i);
                }
            }
        }
        return 0;
    }
    auto& list = _parent->_children;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == this) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The index counts positions after this node has been taken out: moving A to 1 in A, B, C gives B,
// A, C. Out-of-range values are clamped, which SetAsLastSibling relies on. Roots are left where
// they are.
void Node::SetSiblingIndex(int index) {
    if (_parent == nullptr) {
        return;
    }
    auto& list = _parent->_children;
    int current = SiblingIndex();
    auto self = std::move(list[current]);
    list.erase(list.begin() + current);
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, std::move(self));
}

void Node::SetAsLastSibling() {
    SetSiblingIndex(1 << 30);
}
void Node::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

Node& Node::AddChild(std::string name) {
    auto child = std::make_unique<Node>(std::move(name), _engine);
    child->_parent = this;
    // Stays valid when the vector grows, because only the owning pointers move, not the nodes.
    Node& ref = *child;
    _children.push_back(std::move(child));
    return ref;
}

// Passes ownership to the caller, or returns null if the node isn't a direct child. No hooks run
// here; SetParent handles the activity change once the node has its new parent.
std::unique_ptr<Node> Node::DetachChild(Node& child) {
    auto it = std::find_if(_children.begin(), _children.end(),
                           [&](auto& c) { return c.get() == &child; });
    if (it == _children.end()) {
        return nullptr;
    }
    auto owned = std::move(*it);
    _children.erase(it);
    owned->_parent = nullptr;
    return owned;
}

void Node::SetParent(Node& parent) {
    TB_VERIFY(_parent != nullptr,
              fmt::format("SetParent moves children; root '{}' is owned by the engine", _name));
    // Walking up from the new parent meets this node if the parent is the node itself or lies
    // below it; such a move would cut the subtree off as a cycle.
    for (Node* p = &parent; p != nullptr; p = p->_parent) {
        TB_VERIFY(p != this, fmt::format("'{}' cannot become its own descendant", Path()));
    }
    if (_parent == &parent) {
        return;
    }
    // Read while the old parent is still linked, since detaching clears the ancestors this depends
    // on.
    bool wasActive = ActiveInHierarchy();
    auto owned = _parent->DetachChild(*this);
    owned->_parent = &parent;
    parent._children.push_back(std::move(owned));
    PropagateActive(wasActive);
}

// Takes the first child with a matching name at each step and never backtracks to a later one of
// the same name. An empty path returns this node, and "a/" finds the same node as "a".
Node* Node::Find(std::string_view path) const {
    const Node* current = this;
    while (!path.empty() && current != nullptr) {
        auto slash = path.find('/');
        auto part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const Node* next = nullptr;
        for (auto& child : current->_children) {
            if (child->_name == part) {
                next = child.get();
                break;
            }
        }
        current = next;
    }
    return const_cast<Node*>(current);
}

// Depth first: a child's whole subtree is searched before its next sibling. This node itself is
// not considered.
Node* Node::FindDeep(std::string_view name) const {
    for (auto& child : _children) {
        if (child->_name == name) {
            return child.get();
        }
        if (auto* found = child->FindDeep(name)) {
            return found;
        }
    }
    return nullptr;
}

std::string Node::Path() const {
    return _parent == nullptr ? _name : _parent->Path() + "/" + _name;
}

void Node::Attach(std::unique_ptr<Component> component) {
    Component& ref = *component;
    // Set before the hooks run, so they can already reach the node. On an inactive node the hooks
    // wait until PropagateActive sees it become active.
    ref._node = this;
    _components.push_back(std::move(component));
    if (ActiveInHierarchy()) {
        ref.RunAwakeAndEnable();
    }
}

SpaceMap Node::ParentSpace() const {
    return _parent == nullptr ? SpaceMap{} : _parent->OwnSpace();
}

SpaceMap Node::OwnSpace() const {
    return NodeGeometry::Of(*this).own;
}

engine::Rect Node::WorldRect() const {
    return NodeGeometry::Of(*this).world;
}

Vec2 Node::WorldPosition() const {
    return ParentSpace().Apply(NodeGeometry::Of(*this).Pivot(_rect));
}

void Node::SetWorldPosition(Vec2 position) {
    SpaceMap parent = ParentSpace();
    // Both points are taken into the parent's space and only their difference is applied, so the
    // anchor and pivot offsets contained in both cancel out.
    Vec2 delta = parent.Inverse(position) - parent.Inverse(WorldPosition());
    _rect.anchoredPosition = _rect.anchoredPosition + delta;
}

// Parents are visited before their children, and siblings in list order.
void Node::Visit(const std::function<void(const Node&)>& visitor) const {
    visitor(*this);
    for (auto& child : _children) {
        child->Visit(visitor);
    }
}

std::string Node::PrintTree(int depth) const {
    std::string line(static_cast<size_t>(depth) * 2, ' ');
    line += _name;
    if (!_active) {
        line += " (inactive)";
    }
    for (const auto& c : _components) {
        // typeid needs the component itself, not the pointer that owns it, to report the derived
        // type.
        const Component& component = *c;
        line += fmt::format(" [{}]", TypeName(typeid(component)));
    }
    line += '\n';
    for (auto& child : _children) {
        line += child->PrintTree(depth + 1);
    }
    return line;
}

std::string Node::DebugDescription() const {
    return fmt::format("Node '{}'", Path());
}

}  // namespace engine
