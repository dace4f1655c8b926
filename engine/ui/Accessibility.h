#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Result.h"

namespace engine::ui {

class UiSystem;

// One thing a person can see or press.
struct AccessibleElement {
    std::string path;   // node path from its root ("debug/LABEL" for debug buttons)
    std::string role;   // "text", "button", "image-button", "input", "debug-button"
    std::string label;  // the text; a button's own text; an input's text (masked for passwords) or
                        // placeholder
    Rect bounds;        // visible part on the canvas, y up
    bool interactable = true;
};

// The accessibility tree: every visible (active, not faded out, on screen and not clipped away)
// text, button and input field, in draw order, and the entry points a script driver uses.
class Accessibility {
public:
    static std::vector<AccessibleElement> Tree(const UiSystem& ui);
    // One line per element: role "label" path [x y w h].
    static std::string Dump(const std::vector<AccessibleElement>& tree);
    // The topmost element whose label is exactly `query`, else the one whose path is.
    static const AccessibleElement* Find(const std::vector<AccessibleElement>& tree,
                                         std::string_view query);
    // A pointer down and up at the element's centre, through the normal input routing.
    static Status Tap(UiSystem& ui, std::string_view labelOrPath);
    // Text typed into the focused field.
    static Status Type(UiSystem& ui, std::string_view text);
    // A key (SDL key name: "Return", "Backspace"...) sent to the focused field, or to
    // UiSystem::OnUnhandledKey when nothing has the focus.
    static Status PressKey(UiSystem& ui, std::string_view key, bool ctrl = false);
};

}  // namespace engine::ui
