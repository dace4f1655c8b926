/*
 * Turns pointer events into clicks and tints: a down sets the pressed flag, an up clears it, and
 * both recolour the target graphic at once through LateUpdate.
 */
#include "engine/ui/Button.h"

#include "engine/core/Node.h"
#include "engine/ui/CanvasGroup.h"

namespace engine::ui {

// Checks the node first, then each ancestor up to the root; one blocking group is enough.
bool GroupsAllowInteraction(const Node& node) {
    for (const Node* n = &node; n != nullptr; n = n->Parent()) {
        for (auto& c : n->Components()) {
            if (auto* g = dynamic_cast<const CanvasGroup*>(c.get());
                g != nullptr && g->Enabled() && !g->interactable) {
                return false;
            }
        }
    }
    return true;
}

bool Button::IsInteractable() const {
    return interactable && GroupsAllowInteraction(GetNode());
}

Graphic* Button::Target() const {
    if (auto* g = targetGraphic.Get()) {
        return g;
    }
    return GetNode().GetComponent<Graphic>();
}

void Button::Press() {
    // Checked again here because the button may have been switched off since the pointer went
    // down.
    if (IsActiveAndEnabled() && IsInteractable()) {
        OnClick.Raise();
    }
}

void Button::OnPointerDown(PointerEventData&) {
    _pressed = IsInteractable();
    LateUpdate();
}

void Button::OnPointerUp(PointerEventData&) {
    _pressed = false;
    LateUpdate();
}

void Button::OnPointerClick(PointerEventData&) {
    Press();
}

void Button::LateUpdate() {
    if (auto* g = Target()) {
        g->tint = !IsInteractable() ? disabledColor : (_pressed ? pressedColor : normalColor);
    }
}

void Button::OnDisable() {
    _pressed = false;
}

}  // namespace engine::ui
