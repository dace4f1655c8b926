#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Node;
}

namespace engine::ui {

// One pointer gesture as the handlers see it, in canvas coordinates (y up).
struct PointerEventData {
    Vec2 position;
    Vec2 delta;          // movement since the previous pointer event
    Vec2 pressPosition;  // where the pointer went down
    Vec2 scrollDelta;    // wheel events only
    bool dragging = false;
    Handle<Node> hit;  // the topmost tappable node under the pointer (press, release and wheel)
    // A handler may set this to stop the event from being handed on (used by nesting scrollers).
    bool used = false;
};

// Components receive pointer events by implementing these. The input router finds, from the hit
// node upward, the first node with an enabled component of the kind and hands the event to every
// such component on that node, in component order.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& e) = 0;
};

// Keyboard focus: the focused component receives keys and text until it loses focus.
class IKeyboardHandler {
public:
    virtual ~IKeyboardHandler() = default;
    virtual void OnKey(const std::string& key, bool ctrl) = 0;
    virtual void OnTextInput(const std::string& text) = 0;
    virtual void OnFocusLost() = 0;
};

}  // namespace engine::ui
