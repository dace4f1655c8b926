/*
 * Runs the interface through two frame hooks: the input hook lays out the tree and drains the
 * event queue through Dispatch, the draw hook lays out again and fills the draw list. Drawing and
 * hit testing walk the roots in the same DrawOrder, parents before children, so the node painted
 * last wins a tap. One _pointer record carries a gesture from PointerDown through PointerMove to
 * PointerUp, with handlers looked up from the hit node upward. Its targets are handles because a
 * handler may destroy nodes in mid-gesture.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/NodeGeometry.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Masks.h"

namespace engine::ui {

namespace {

bool Intersects(Rect a, Rect b) {
    // The comparisons are strict, so rectangles that merely share an edge do not intersect.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

Rect Intersect(Rect a, Rect b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width),
          y1 = std::min(a.y + a.height, b.y + b.height);
    // Disjoint rectangles give a zero size, not a negative one: spans 0..10 and 20..30 give x0 =
    // 20, x1 = 10 and a width of 0.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

template <typename T>
T* Enabled(const Node& n) {
    for (auto& c : n.Components()) {
        if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && t->Enabled()) {
            return t;
        }
    }
    return nullptr;
}

// The state comes by value: what a node changes in it reaches its own graphics and descendants,
// but not its siblings.
void DrawNode(const Node& n, const NodeGeometry& geometry, DrawState state, DrawList& list) {
    if (!n.ActiveSelf() || n.DestroyPending()) {
        return;
    }
    for (auto& c : n.Components()) {
        if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g != nullptr && g->Enabled()) {
            // Nested groups multiply: 0.5 inside 0.5 draws at 0.25.
            state.alpha *= g->alpha;
        }
    }
    auto* soft = Enabled<SoftMask>(n);
    // An invisible node drops its whole subtree here, before BeginLayer, so no layer is left open
    // by the early return.
    if (state.alpha <= 0 || (soft != nullptr && soft->alpha <= 0)) {
        return;
    }
    Rect rect = geometry.world;
    auto* mask = Enabled<Mask>(n);
    bool clips = mask != nullptr || Enabled<RectMask>(n) != nullptr;
    if (soft != nullptr) {
        list.BeginLayer(soft->alpha);
    }
    state.scale = geometry.own.scale;
    // Culling skips this node's graphics only. The children are still visited, since they may lie
    // outside their parent's rectangle and inside the clip.
    if (!state.clipped || Intersects(rect, state.clip)) {
        for (auto& c : n.Components()) {
            auto* g = dynamic_cast<Graphic*>(c.get());
            if (g == nullptr || !g->Enabled()) {
                continue;
            }
            // A hidden mask graphic is left out of the drawing, yet the mask still clips the
            // children below.
            if (mask != nullptr && !mask->showMaskGraphic && dynamic_cast<Image*>(g) != nullptr) {
                continue;
            }
            g->Populate(list, rect, state);
        }
    }
    // The clip starts after the node's own graphics, so it applies to the children alone.
    // state.clip holds the intersection with the outer clips for culling, while the list is given
    // this node's own rectangle.
    if (clips) {
        state.clip = state.clipped ? Intersect(state.clip, rect) : rect;
        state.clipped = true;
        list.PushClip(rect);
        if (mask != nullptr) {
            state.mask = &n;
        }
    }
    for (auto& child : n.Children()) {
        DrawNode(*child, geometry.Child(*child), state, list);
    }
    // Closed in the reverse order of opening: the clip was pushed inside the layer.
    if (clips) {
        list.PopClip();
    }
    if (soft != nullptr) {
        list.EndLayer();
    }
}

// Each later match overwrites hit, so the last one in draw order remains: a child beats its parent
// and a later sibling an earlier one.
void RaycastNode(const Node& n, const NodeGeometry& geometry, Vec2 p, bool clipped, Rect clip,
                 const Node*& hit) {
    // A node destroyed this frame is gone for the player already, though it lives to the frame's
    // end.
    if (!n.ActiveSelf() || n.DestroyPending()) {
        return;
    }
    // One enabled group that does not block raycasts takes the node and its whole subtree out of
    // hit testing.
    for (auto& c : n.Components()) {
        if (auto* g = dynamic_cast<const CanvasGroup*>(c.get());
            g != nullptr && g->Enabled() && !g->blocksRaycasts) {
            return;
        }
    }
    Rect rect = geometry.world;
    // The clip tested here comes from the ancestors; this node's own mask narrows it afterwards,
    // for the children.
    if (!clipped || clip.Contains(p)) {
        for (auto& c : n.Components()) {
            auto* g = dynamic_cast<const Graphic*>(c.get());
            if (g != nullptr && g->Enabled() && g->raycastTarget && rect.Contains(p)) {
                hit = &n;
                break;
            }
        }
    }
    if (Enabled<Mask>(n) != nullptr || Enabled<RectMask>(n) != nullptr) {
        clip = clipped ? Intersect(clip, rect) : rect;
        clipped = true;
    }
    for (auto& child : n.Children()) {
        RaycastNode(*child, geometry.Child(*child), p, clipped, clip, hit);
    }
}

}  // namespace

UiSystem::UiSystem(Engine& engine) : _engine(engine) {
    _hooks.push_back(_engine.AddFrameHook(FramePhase::Input, [this] {
        RebuildLayout();
        // The event is taken off the queue before it is routed, so a handler may call Post; what
        // it posts is routed in this same loop.
        while (!_queue.empty()) {
            PlatformEvent e = std::move(_queue.front());
            _queue.pop_front();
            Dispatch(e);
        }
    }));
    _hooks.push_back(_engine.AddFrameHook(FramePhase::Draw, [this] { BuildFrame(); }));
}

UiSystem::~UiSystem() {
    // The hooks capture this, so they must not outlive the object.
    for (int id : _hooks) {
        _engine.RemoveFrameHook(id);
    }
}

UiSystem& UiSystem::Install(Engine& engine) {
    if (auto* existing = engine.Find<UiSystem>()) {
        return *existing;
    }
    return engine.Provide(std::make_unique<UiSystem>(engine));
}

UiSystem* UiSystem::Find() {
    auto* engine = Engine::CurrentOrNull();
    return engine == nullptr ? nullptr : engine->Find<UiSystem>();
}

std::vector<Node*> UiSystem::DrawOrder() const {
    std::vector<Node*> order;
    std::vector<Node*> top;
    for (auto& h : _topLayers) {
        if (auto* n = h.Get()) {
            top.push_back(n);
        }
    }
    for (auto& root : _engine.Roots()) {
        // Top layers are left out here because they are appended below; otherwise they would be
        // drawn twice.
        if (std::find(top.begin(), top.end(), root.get()) == top.end() && !root->DestroyPending()) {
            order.push_back(root.get());
        }
    }
    order.insert(order.end(), top.begin(), top.end());
    return order;
}

void UiSystem::AddTopLayer(Node& root) {
    // Removing first prevents duplicates, and adding a root again moves it above the other top
    // layers.
    RemoveTopLayer(root);
    _topLayers.emplace_back(&root);
}

void UiSystem::RemoveTopLayer(Node& root) {
    // Handles whose node is gone are dropped along the way.
    std::erase_if(_topLayers, [&](const Handle<Node>& h) { return !h || h.Get() == &root; });
}

void UiSystem::RebuildLayout() {
    for (Node* root : DrawOrder()) {
        RebuildLayoutTree(*root);
    }
}

const DrawList& UiSystem::BuildFrame() {
    RebuildLayout();
    _frame.Clear();
    for (Node* root : DrawOrder()) {
        DrawNode(*root, NodeGeometry::Root(*root), DrawState{}, _frame);
    }
    _debug.EndFrame(_frame);
    return _frame;
}

Node* UiSystem::Raycast(Vec2 point) const {
    const Node* hit = nullptr;
    for (Node* root : DrawOrder()) {
        // hit is carried from root to root, so a match in a later root replaces one from an
        // earlier root.
        RaycastNode(*root, NodeGeometry::Root(*root), point, false, {}, hit);
    }
    return const_cast<Node*>(hit);
}

void UiSystem::SetFocus(Component* component) {
    Component* current = _focus.Get();
    if (current == component) {
        return;
    }
    // The focus changes before the callback, so OnFocusLost already sees the new owner in
    // Focused(). The component gaining the focus is not called.
    _focus = component;
    if (auto* k = dynamic_cast<IKeyboardHandler*>(current)) {
        k->OnFocusLost();
    }
}

void UiSystem::Post(PlatformEvent event) {
    _queue.push_back(std::move(event));
}

void UiSystem::Dispatch(const PlatformEvent& e) {
    switch (e.type) {
        case PlatformEvent::Type::PointerDown:
            PointerDown(e.position);
            break;
        case PlatformEvent::Type::PointerMove:
            PointerMove(e.position);
            break;
        case PlatformEvent::Type::PointerUp:
            PointerUp(e.position);
            break;
        case PlatformEvent::Type::Wheel:
            Wheel(e.position, e.wheel);
            break;
        case PlatformEvent::Type::Key:
            if (e.ctrl && (e.key == "Q" || e.key == "q")) {
                _engine.Quit();
                break;
            }
            // A focused widget that is inactive or disabled does not swallow keys: they go to
            // OnUnhandledKey. Text input in the same situation is dropped.
            if (auto* k = dynamic_cast<IKeyboardHandler*>(_focus.Get());
                k != nullptr && _focus->IsActiveAndEnabled()) {
                k->OnKey(e.key, e.ctrl);
            } else {
                OnUnhandledKey.Raise(e.key);
            }
            break;
        case PlatformEvent::Type::TextInput:
            if (auto* k = dynamic_cast<IKeyboardHandler*>(_focus.Get());
                k != nullptr && _focus->IsActiveAndEnabled()) {
                k->OnTextInput(e.text);
            }
            break;
        case PlatformEvent::Type::Quit:
        case PlatformEvent::Type::Resized:
            break;
    }
}

PointerEventData UiSystem::MakeData(Vec2 p) const {
    PointerEventData data;
    data.position = p;
    // Movement since the last recorded position, so callers must update lastPosition only after
    // building the data.
    data.delta = p - _pointer.lastPosition;
    data.pressPosition = _pointer.pressPosition;
    data.dragging = _pointer.dragging;
    return data;
}

void UiSystem::PointerDown(Vec2 p) {
    // A second press without a release first ends the old gesture at its last position, so its
    // handlers still get their closing events.
    if (_pointer.down) {
        PointerUp(_pointer.lastPosition);
    }
    _pointer = {};
    _pointer.down = true;
    _pointer.pressPosition = p;
    _pointer.lastPosition = p;
    if (_debug.Hit(p)) {
        _pointer.debugCapture = true;
        _debug.PointerDown(p);
        return;
    }
    Node* hit = Raycast(p);
    // A press anywhere but on the focused widget takes the keyboard focus away.
    if (Component* focused = _focus.Get()) {
        bool inside = false;
        // Climbs from the hit node, so a press on a descendant of the focused widget keeps the
        // focus.
        for (Node* n = hit; n != nullptr; n = n->Parent()) {
            inside = inside || n == focused->NodePtr();
        }
        if (!inside) {
            SetFocus(nullptr);
        }
    }
    PointerEventData data = MakeData(p);
    data.hit = hit;
    // Press, click and drag targets are searched separately and may be different nodes: a button
    // can take the click while the list around it takes the drag.
    Node* press = FindHandlerNode<IPointerDownHandler>(hit);
    _pointer.press = press;
    _pointer.click = FindHandlerNode<IPointerClickHandler>(hit);
    _pointer.eligibleForClick = true;
    Node* drag = FindHandlerNode<IDragHandler>(hit);
    _pointer.drag = drag;
    if (drag != nullptr) {
        ExecuteOn<IInitializePotentialDragHandler>(
            drag, [&](auto& h) { h.OnInitializePotentialDrag(data); });
    }
    ExecuteOn<IPointerDownHandler>(press, [&](auto& h) { h.OnPointerDown(data); });
}

void UiSystem::PointerMove(Vec2 p) {
    // Without a press, or while the debug buttons hold it, only the position is tracked and no
    // handler runs.
    if (!_pointer.down || _pointer.debugCapture) {
        _pointer.lastPosition = p;
        return;
    }
    PointerEventData data = MakeData(p);
    Node* drag = _pointer.drag.Get();
    if (drag != nullptr && !_pointer.dragging) {
        Vec2 moved = p - _pointer.pressPosition;
        // The distance is straight-line from the press point: with a threshold of 10, a move of
        // (6, 8) measures exactly 10 and starts the drag.
        if (std::hypot(moved.x, moved.y) >= dragThreshold) {
            _pointer.dragging = true;
            data.dragging = true;
            ExecuteOn<IBeginDragHandler>(drag, [&](auto& h) { h.OnBeginDrag(data); });
            // A press that turns into the drag of another widget (a button in a scroll list) is
            // released without a click.
            if (Node* press = _pointer.press.Get(); press != drag) {
                ExecuteOn<IPointerUpHandler>(press, [&](auto& h) { h.OnPointerUp(data); });
                _pointer.press = nullptr;
                _pointer.eligibleForClick = false;
            }
        }
    }
    // The handle is read again because OnBeginDrag may have destroyed the node. The move that
    // starts a drag also delivers its first OnDrag.
    if (_pointer.dragging && _pointer.drag) {
        ExecuteOn<IDragHandler>(_pointer.drag.Get(), [&](auto& h) { h.OnDrag(data); });
    }
    _pointer.lastPosition = p;
}

void UiSystem::PointerUp(Vec2 p) {
    if (!_pointer.down) {
        return;
    }
    if (_pointer.debugCapture) {
        _debug.PointerUp(p);
        _pointer = {};
        _pointer.lastPosition = p;
        return;
    }
    // A release at a new place counts as a move first, so a jump past the threshold becomes a drag
    // before the release is handled.
    if (p.x != _pointer.lastPosition.x || p.y != _pointer.lastPosition.y) {
        PointerMove(p);
    }
    // The gesture is copied and reset before any handler runs, so handlers find PointerIsDown()
    // false and may start a new gesture without it being wiped afterwards.
    Pointer pointer = _pointer;
    _pointer = {};
    _pointer.lastPosition = p;
    // Filled from the copy, as MakeData would read the record just reset.
    PointerEventData data;
    data.position = p;
    data.pressPosition = pointer.pressPosition;
    data.dragging = pointer.dragging;
    Node* hit = Raycast(p);
    data.hit = hit;
    ExecuteOn<IPointerUpHandler>(pointer.press.Get(), [&](auto& h) { h.OnPointerUp(data); });
    Node* clickHere = FindHandlerNode<IPointerClickHandler>(hit);
    // A click needs the release to resolve to the same click node as the press. A drag cancels it
    // unless the pressed node is itself the drag node.
    if (pointer.eligibleForClick && pointer.click && clickHere == pointer.click.Get()) {
        ExecuteOn<IPointerClickHandler>(clickHere, [&](auto& h) { h.OnPointerClick(data); });
    }
    // Comes after the up and click handlers, either of which may have destroyed the drag node.
    if (pointer.dragging && pointer.drag) {
        ExecuteOn<IEndDragHandler>(pointer.drag.Get(), [&](auto& h) { h.OnEndDrag(data); });
    }
}

void UiSystem::Wheel(Vec2 p, Vec2 delta) {
    PointerEventData data = MakeData(p);
    data.scrollDelta = delta;
    Node* hit = Raycast(p);
    data.hit = hit;
    // Goes to the nearest scroll handler at or above the node under the pointer, whatever gesture
    // is in progress.
    ExecuteOn<IScrollHandler>(FindHandlerNode<IScrollHandler>(hit),
                              [&](auto& h) { h.OnScroll(data); });
}

}  // namespace engine::ui
