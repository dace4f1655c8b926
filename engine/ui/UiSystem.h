#pragma once

#include <deque>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/ui/DebugGui.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RenderTypes.h"

namespace engine::ui {

// The user interface of one engine: lays out, draws and routes input for the whole node tree.
// Each frame, in the input phase, queued platform events are routed (layout first, so taps meet
// what is shown); in the draw phase the layout is rebuilt and the draw list filled, in sibling
// order, respecting active flags, canvas-group alpha, clipping and soft masks; the debug buttons
// come last, on top.
class UiSystem {
public:
    explicit UiSystem(Engine& engine);
    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // Creates the engine's UI system as a service (once) and returns it.
    static UiSystem& Install(Engine& engine);
    // The current engine's UI system, or nullptr.
    static UiSystem* Find();

    // Input: queued events are routed at the next frame's input phase; Dispatch routes at once.
    void Post(PlatformEvent event);
    void Dispatch(const PlatformEvent& event);
    // Distance in canvas units a pressed pointer moves before the press becomes a drag.
    float dragThreshold = 10;

    // The topmost node that takes taps at the point (a raycast-target graphic, not behind a
    // clip, not under a canvas group that lets taps through), or nullptr.
    Node* Raycast(Vec2 point) const;
    // Whether a pointer is pressed now.
    bool PointerIsDown() const { return _pointer.down; }

    // Keyboard focus; the component must implement IKeyboardHandler.
    void SetFocus(Component* component);
    Component* Focused() const { return _focus.Get(); }

    // Rebuilds the layout groups and content size fitters of the whole tree.
    void RebuildLayout();
    // Lays out and fills the draw list; the draw phase calls it every frame.
    const DrawList& BuildFrame();
    const DrawList& Frame() const { return _frame; }

    // Roots drawn above all others and hit first (the transition overlay).
    void AddTopLayer(Node& root);
    void RemoveTopLayer(Node& root);

    // Keys pressed while no widget has the keyboard focus (Escape for "back", say). Ctrl+Q (or
    // Cmd+Q) is never handed on: it asks the engine to quit, whatever has the focus.
    Event<const std::string&> OnUnhandledKey;

    DebugGui& Debug() { return _debug; }
    const DebugGui& Debug() const { return _debug; }
    Engine& GetEngine() const { return _engine; }

    // The roots in draw order: the ordinary ones, then the top layers.
    std::vector<Node*> DrawOrder() const;

private:
    void PointerDown(Vec2 p);
    void PointerMove(Vec2 p);
    void PointerUp(Vec2 p);
    void Wheel(Vec2 p, Vec2 delta);
    PointerEventData MakeData(Vec2 p) const;

    struct Pointer {
        bool down = false;
        bool dragging = false;
        bool eligibleForClick = false;
        bool debugCapture = false;
        Vec2 pressPosition;
        Vec2 lastPosition;
        Handle<Node> press;
        Handle<Node> click;
        Handle<Node> drag;
    };

    Engine& _engine;
    std::vector<int> _hooks;
    std::deque<PlatformEvent> _queue;
    Pointer _pointer;
    Handle<Component> _focus;
    DrawList _frame;
    std::vector<Handle<Node>> _topLayers;
    DebugGui _debug;
};

// Hands an event to handlers of kind T: from `from` upward, the first node with an active,
// enabled T gets it on every such component. Returns the node that handled it.
template <typename T>
Node* FindHandlerNode(Node* from) {
    for (Node* n = from; n != nullptr; n = n->Parent()) {
        for (auto& c : n->Components()) {
            if (dynamic_cast<T*>(c.get()) != nullptr && c->IsActiveAndEnabled()) {
                return n;
            }
        }
    }
    return nullptr;
}

template <typename T, typename Fn>
void ExecuteOn(Node* node, Fn&& fn) {
    if (node == nullptr) {
        return;
    }
    std::vector<Handle<Component>> targets;
    for (auto& c : node->Components()) {
        if (dynamic_cast<T*>(c.get()) != nullptr) {
            targets.emplace_back(c.get());
        }
    }
    for (auto& h : targets) {
        if (auto* c = h.Get(); c != nullptr && c->IsActiveAndEnabled()) {
            fn(*dynamic_cast<T*>(c));
        }
    }
}

}  // namespace engine::ui
