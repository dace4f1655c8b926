#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/PointerEvents.h"

namespace engine::ui {

// A scroll view: drags move `content` inside `viewport` (the node itself when empty), clamped so
// that the content never leaves a gap, with inertia after release. Positions are normalised:
// horizontal 0 shows the content's left edge and 1 its right edge; vertical 0 the bottom, 1 the
// top. The viewport clips what it shows (a RectMask is added to it when it has none).
class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    Handle<Node> content;
    Handle<Node> viewport;
    bool horizontal = true;
    bool vertical = true;
    bool inertia = true;
    // Share of the speed kept after one second of coasting.
    float decelerationRate = 0.135f;
    float scrollSensitivity = 30;

    Vec2 NormalizedPosition() const;
    void SetNormalizedPosition(Vec2 position);
    float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
    float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float value);
    void SetVerticalNormalizedPosition(float value);
    Vec2 Velocity() const { return _velocity; }
    void StopMovement() { _velocity = {0, 0}; }
    bool IsDragging() const { return _dragging; }

    // Raised with the normalised position when it changes.
    Event<Vec2> OnValueChanged;

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    Node* View() const;
    void EnsureClipping();
    // Moves the content so that its lower-left corner is at `origin` on the canvas, clamped;
    // returns which axes were clamped.
    std::pair<bool, bool> MoveContentTo(Vec2 origin);
    Vec2 ContentOrigin() const;
    void NotifyIfMoved();

    bool _dragging = false;
    Vec2 _pointerStart;
    Vec2 _contentStart;
    Vec2 _velocity;
    Vec2 _previousOrigin;
    Vec2 _lastNotified{-1, -1};
    Handle<Node> _clipped;
};

// A scroll view for nesting inside another that scrolls the other way: a drag that goes more
// along the axis this view does not scroll is handed to the ancestors for the whole gesture.
class ScrollRectEx final : public ScrollRect {
public:
    bool RoutesToParent() const { return routeToParent; }

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;

private:
    bool routeToParent = false;
};

}  // namespace engine::ui
