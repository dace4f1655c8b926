/*
 * Scrolls a content node inside a viewport by drag, wheel, inertia or a normalized position. Each
 * of these works out a wanted world position for the content's low corner and passes it to
 * MoveContentTo, which keeps it within bounds; NotifyIfMoved then raises the change event.
 * LateUpdate measures the velocity during a drag and uses it for the glide afterwards.
 * ScrollRectEx decides at the start of a drag whether to scroll itself or to pass the whole
 * gesture to its ancestors.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/ui/Masks.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui {

Node* ScrollRect::View() const {
    return viewport ? viewport.Get() : NodePtr();
}

void ScrollRect::Awake() {
    EnsureClipping();
}

// The viewport may be assigned after the component wakes (code that builds a list by hand), so
// this runs again each frame; it is cheap once the viewport has its mask.
void ScrollRect::EnsureClipping() {
    Node* view = View();
    if (view == nullptr || view == _clipped.Get()) {
        return;
    }
    // Either kind of mask already clips, so one is added only when both are absent.
    if (view->GetComponent<RectMask>() == nullptr && view->GetComponent<Mask>() == nullptr) {
        view->AddComponent<RectMask>();
    }
    _clipped = view;
}

Vec2 ScrollRect::ContentOrigin() const {
    if (!content) {
        return {0, 0};
    }
    Rect r = content->WorldRect();
    return {r.x, r.y};
}

// Moves the content's low corner as near to origin as the bounds allow. The result tells, for x
// and y, whether the wanted value had to be changed; an axis that is switched off keeps its place
// and reports false.
std::pair<bool, bool> ScrollRect::MoveContentTo(Vec2 origin) {
    Node* c = content.Get();
    Node* view = View();
    if (c == nullptr || view == nullptr) {
        return {false, false};
    }
    Rect cr = c->WorldRect();
    Rect vr = view->WorldRect();
    auto clampAxis = [](float value, float contentSize, float viewMin, float viewSize,
                        bool alignHigh, bool& clamped) {
        float hi = viewMin;                           // content's low edge at the view's low edge
        float lo = viewMin + viewSize - contentSize;  // content's high edge at the view's high edge
        // For content larger than the view, lo is below hi: a view from 0 to 100 with content of
        // 300 allows origins from -200 to 0. For smaller content the two swap, so it is pinned
        // instead: content of 40 sits at 60 when aligned high.
        if (contentSize <= viewSize) {
            // Short content stays at the start: the left edge, or the top edge.
            float pinned = alignHigh ? lo : hi;
            clamped = value != pinned;
            return pinned;
        }
        float v = std::clamp(value, lo, hi);
        clamped = v != value;
        return v;
    };
    bool cx = false, cy = false;
    Vec2 target = origin;
    target.x = horizontal ? clampAxis(origin.x, cr.width, vr.x, vr.width, false, cx) : cr.x;
    target.y = vertical ? clampAxis(origin.y, cr.height, vr.y, vr.height, true, cy) : cr.y;
    Vec2 scale = c->ParentSpace().scale;
    // The distance is in world units while anchoredPosition is in the parent's, so 10 world units
    // under a parent scale of 2 become 5.
    Vec2 delta{(target.x - cr.x) / scale.x, (target.y - cr.y) / scale.y};
    c->Rect().anchoredPosition = c->Rect().anchoredPosition + delta;
    return {cx, cy};
}

// On each axis 0 puts the low edges together and 1 the high edges, so y is 1 at the top. With a
// view at 0 of height 100 and content at -150 of height 300, y is 150 / 200 = 0.75. Content that
// fits reports x 0 and y 1, matching where MoveContentTo pins it.
Vec2 ScrollRect::NormalizedPosition() const {
    Node* view = View();
    if (!content || view == nullptr) {
        return {0, 0};
    }
    Rect cr = content->WorldRect();
    Rect vr = view->WorldRect();
    Vec2 n{0, 0};
    if (cr.width > vr.width)
        n.x = (vr.x - cr.x) / (cr.width - vr.width);
    if (cr.height > vr.height)
        n.y = (vr.y - cr.y) / (cr.height - vr.height);
    else
        n.y = 1;
    return n;
}

void ScrollRect::SetNormalizedPosition(Vec2 position) {
    Node* view = View();
    if (!content || view == nullptr) {
        return;
    }
    Rect cr = content->WorldRect();
    Rect vr = view->WorldRect();
    // The inverse of NormalizedPosition: 0.75 with 200 units of overflow puts the origin at -150.
    // Values outside 0 to 1 are limited by MoveContentTo.
    Vec2 origin{vr.x - position.x * (cr.width - vr.width),
                vr.y - position.y * (cr.height - vr.height)};
    MoveContentTo(origin);
    NotifyIfMoved();
}

void ScrollRect::SetHorizontalNormalizedPosition(float value) {
    SetNormalizedPosition({value, NormalizedPosition().y});
}
void ScrollRect::SetVerticalNormalizedPosition(float value) {
    SetNormalizedPosition({NormalizedPosition().x, value});
}

void ScrollRect::NotifyIfMoved() {
    Vec2 now = NormalizedPosition();
    if (now.x != _lastNotified.x || now.y != _lastNotified.y) {
        // Stored before raising, so a listener that sets the same position again does not raise
        // the event again.
        _lastNotified = now;
        OnValueChanged.Raise(now);
    }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
    // A press stops a running glide, even if no drag follows.
    _velocity = {0, 0};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    _dragging = true;
    // From the press point, so that the content stays under the finger.
    _pointerStart = e.pressPosition;
    _contentStart = ContentOrigin();
    // Restarts the speed measurement here, so movement before the drag does not count.
    _previousOrigin = _contentStart;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!_dragging) {
        return;
    }
    Vec2 moved = e.position - _pointerStart;
    // Measured from the start of the drag and not added up per event: after pulling past an edge,
    // the content moves again only once the pointer has come back to it.
    MoveContentTo(_contentStart + moved);
    NotifyIfMoved();
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    // The velocity is left as it is, for LateUpdate to glide with.
    _dragging = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
    Vec2 origin = ContentOrigin();
    Vec2 d = e.scrollDelta * scrollSensitivity;
    if (vertical) {
        origin.y -= d.y;
    } else if (horizontal) {
        // A list that scrolls only sideways is driven by the wheel's y value.
        origin.x -= d.y;
    }
    if (horizontal && vertical) {
        origin.x += d.x;
    }
    _velocity = {0, 0};
    MoveContentTo(origin);
    NotifyIfMoved();
}

void ScrollRect::LateUpdate() {
    EnsureClipping();
    if (!content) {
        return;
    }
    double dt = MicrosToSeconds(GetEngine().Time().unscaledDelta);
    // Speeds are divided by dt below, so a frame without elapsed time is skipped.
    if (dt <= 0) {
        return;
    }
    Vec2 origin = ContentOrigin();
    if (_dragging) {
        Vec2 speed{static_cast<float>((origin.x - _previousOrigin.x) / dt),
                   static_cast<float>((origin.y - _previousOrigin.y) / dt)};
        // Smooths the speed over several frames: a 0.02 s frame moves it 20% of the way, and one
        // of 0.1 s or more takes it whole. A pointer held still lets the velocity sink towards 0
        // before release.
        float k = std::min(1.0f, static_cast<float>(dt * 10));
        _velocity = {Lerp(_velocity.x, speed.x, k), Lerp(_velocity.y, speed.y, k)};
    } else if (inertia && (std::fabs(_velocity.x) > 1 || std::fabs(_velocity.y) > 1)) {
        // decelerationRate is the share of speed left after one second, so the power makes the
        // slowing independent of frame rate.
        float keep = std::pow(decelerationRate, static_cast<float>(dt));
        _velocity = _velocity * keep;
        auto [cx, cy] = MoveContentTo(origin + _velocity * static_cast<float>(dt));
        // An axis that hit its bound stops, while the other may glide on.
        if (cx)
            _velocity.x = 0;
        if (cy)
            _velocity.y = 0;
        NotifyIfMoved();
    } else {
        _velocity = {0, 0};
    }
    _previousOrigin = ContentOrigin();
}

namespace {
template <typename T, typename Fn>
void HandToAncestors(Node& node, Fn&& fn) {
    // The walk does not stop at the first handler; every ancestor up to the root is offered the
    // event.
    for (Node* n = node.Parent(); n != nullptr; n = n->Parent()) {
        ExecuteOn<T>(n, fn);
    }
}
}  // namespace

void ScrollRectEx::OnInitializePotentialDrag(PointerEventData& e) {
    // The direction is not yet known at the press, so both the ancestors and this list are
    // prepared.
    HandToAncestors<IInitializePotentialDragHandler>(
        GetNode(), [&](auto& h) { h.OnInitializePotentialDrag(e); });
    ScrollRect::OnInitializePotentialDrag(e);
}

void ScrollRectEx::OnBeginDrag(PointerEventData& e) {
    float ax = std::fabs(e.delta.x), ay = std::fabs(e.delta.y);
    // Goes to the ancestors when the movement is mainly along an axis this list does not scroll: a
    // horizontal-only list passes on a delta of (3, 8). A tie stays here.
    routeToParent = (!horizontal && ax > ay) || (!vertical && ax < ay);
    if (routeToParent) {
        HandToAncestors<IBeginDragHandler>(GetNode(), [&](auto& h) { h.OnBeginDrag(e); });
    } else {
        ScrollRect::OnBeginDrag(e);
    }
}

void ScrollRectEx::OnDrag(PointerEventData& e) {
    if (routeToParent) {
        HandToAncestors<IDragHandler>(GetNode(), [&](auto& h) { h.OnDrag(e); });
    } else {
        ScrollRect::OnDrag(e);
    }
}

void ScrollRectEx::OnEndDrag(PointerEventData& e) {
    if (routeToParent) {
        HandToAncestors<IEndDragHandler>(GetNode(), [&](auto& h) { h.OnEndDrag(e); });
    } else {
        ScrollRect::OnEndDrag(e);
    }
    // Reset after the end event is delivered, so that the ancestors which saw the drag begin also
    // see it end.
    routeToParent = false;
}

}  // namespace engine::ui
