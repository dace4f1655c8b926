#pragma once

#include "engine/core/Event.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace engine::ui {

// A tappable widget: raises OnClick on a tap that goes down and up on it without turning into a
// drag. Tints its target graphic while pressed and while not interactable.
class Button : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler {
public:
    bool interactable = true;
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    // The graphic that shows the states; the node's own graphic when empty.
    Handle<Graphic> targetGraphic;

    Event<> OnClick;

    // Interactable itself and under no canvas group that switches interaction off.
    bool IsInteractable() const;
    bool IsPressed() const { return _pressed; }
    // Presses the button from code, as a tap would.
    void Press();

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerClick(PointerEventData& e) override;

protected:
    void LateUpdate() override;
    void OnDisable() override;

private:
    Graphic* Target() const;
    bool _pressed = false;
};

// True when no enabled canvas group on the node or above it switches interaction off.
bool GroupsAllowInteraction(const Node& node);

}  // namespace engine::ui
