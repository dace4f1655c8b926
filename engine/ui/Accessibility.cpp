/*
 * Turns the live UI into a flat list of what can be seen, and drives the UI from that list. Tree
 * walks the roots in draw order, parents before children, carrying the inherited alpha and clip
 * rectangle down, then adds the debug buttons. Tap builds a fresh list, looks its target up there
 * and sends pointer events to the centre, while Type and PressKey dispatch keyboard events without
 * a list.
 */
#include "engine/ui/Accessibility.h"

#include <algorithm>
#include <set>

#include <fmt/format.h>

#include "engine/core/Node.h"
#include "engine/core/NodeGeometry.h"
#include "engine/core/Utf8.h"
#include "engine/render/RichText.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Masks.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui {

namespace {

// Rectangles that do not meet give a width or height of 0, not a negative one. For {0, 0, 100, 50}
// and {80, 20, 100, 100} the result is {80, 20, 20, 30}.
Rect Intersect(Rect a, Rect b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width),
          y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

struct Walker {
    std::vector<AccessibleElement> out;
    // Texts already reported as part of an input or button. A node is visited before its children,
    // so a button's text is entered here before its own turn comes and is not listed twice.
    std::set<const Text*> labels;

    void Visit(const Node& n, const NodeGeometry& geometry, float alpha, Rect clip) {
        if (!n.ActiveSelf() || n.DestroyPending())
            return;
        for (auto& c : n.Components()) {
            if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g != nullptr && g->Enabled())
                alpha *= g->alpha;
            if (auto* s = dynamic_cast<const SoftMask*>(c.get()); s != nullptr && s->Enabled())
                alpha *= s->alpha;
        }
        // A product of 0 stays 0 further down, so the whole subtree can be skipped.
        if (alpha <= 0)
            return;
        Rect rect = geometry.world;
        Rect visible = Intersect(rect, clip);
        bool shown = visible.width > 0 && visible.height > 0;
        // A node outside the clip adds nothing itself, but its children are still visited below,
        // as they may lie outside its rectangle.
        if (shown) {
            if (auto* input = n.GetComponent<InputField>(); input != nullptr && input->Enabled()) {
                // One asterisk per code point, not per byte: a two-byte "é" counts once.
                std::string label = input->GetText().empty() ? std::string()
                                    : input->contentType == InputField::ContentType::Password
                                        ? std::string(utf8::CountCodePoints(input->GetText()), '*')
                                        : input->GetText();
                if (auto* t = input->textComponent.Get())
                    labels.insert(t);
                if (auto* p = input->placeholder.Get()) {
                    labels.insert(p);
                    if (label.empty())
                        label = StripRichText(p->text);
                }
                out.push_back({n.Path(), "input", label, visible,
                               input->interactable && GroupsAllowInteraction(n)});
            } else if (auto* button = n.GetComponent<Button>();
                       button != nullptr && button->Enabled()) {
                const Text* text = FirstText(n);
                if (text != nullptr)
                    labels.insert(text);
                out.push_back({n.Path(), text != nullptr ? "button" : "image-button",
                               text != nullptr ? StripRichText(text->text) : n.Name(), visible,
                               button->IsInteractable()});
            }
            if (auto* text = n.GetComponent<Text>();
                text != nullptr && text->Enabled() && !labels.contains(text) &&
                !text->text.empty() && text->color.a * alpha > 0) {
                out.push_back({n.Path(), "text", StripRichText(text->text), visible, false});
            }
        }
        // Narrowed only after the node's own element was added, so a mask limits its children and
        // not itself.
        if (n.GetComponent<RectMask>() != nullptr || n.GetComponent<Mask>() != nullptr)
            clip = Intersect(clip, rect);
        for (auto& child : n.Children())
            Visit(*child, geometry.Child(*child), alpha, clip);
    }

    // The first active text in the subtree that is not inside a nested button.
    static const Text* FirstText(const Node& n) {
        if (auto* t = n.GetComponent<Text>(); t != nullptr && t->Enabled() && !t->text.empty())
            return t;
        for (auto& child : n.Children()) {
            // A nested button keeps its text for its own element.
            if (!child->ActiveSelf() || child->GetComponent<Button>() != nullptr)
                continue;
            if (auto* t = FirstText(*child))
                return t;
        }
        return nullptr;
    }
};

}  // namespace

std::vector<AccessibleElement> Accessibility::Tree(const UiSystem& ui) {
    Walker walker;
    for (Node* root : ui.DrawOrder()) {
        walker.Visit(*root, NodeGeometry::Root(*root), 1.0f, CanvasRect);
    }
    // Added last because they are drawn above everything, so Find, searching from the back,
    // prefers them.
    for (auto& e : ui.Debug().Visible()) {
        walker.out.push_back({"debug/" + e.label, "debug-button", e.label, e.rect, true});
    }
    return walker.out;
}

std::string Accessibility::Dump(const std::vector<AccessibleElement>& tree) {
    std::string out;
    for (auto& e : tree) {
        out += fmt::format("{} \"{}\" {} [{:.0f} {:.0f} {:.0f} {:.0f}]{}\n", e.role, e.label,
                           e.path, e.bounds.x, e.bounds.y, e.bounds.width, e.bounds.height,
                           e.interactable || e.role == "text" ? "" : " disabled");
    }
    return out;
}

const AccessibleElement* Accessibility::Find(const std::vector<AccessibleElement>& tree,
                                             std::string_view query) {
    // Every label is tried before any path. The result points into `tree` and is valid only as
    // long as that vector is.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        if (it->label == query)
            return &*it;
    }
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        if (it->path == query)
            return &*it;
    }
    return nullptr;
}

Status Accessibility::Tap(UiSystem& ui, std::string_view labelOrPath) {
    // Bounds are read from the layout, so it has to be current before the list is built.
    ui.RebuildLayout();
    auto tree = Tree(ui);
    const AccessibleElement* e = Find(tree, labelOrPath);
    if (e == nullptr) {
        return Error{fmt::format("nothing visible is labelled or named \"{}\"", labelOrPath)};
    }
    // Bounds hold only the visible part, so a half-clipped button is still hit where it shows.
    // {100, 200, 50, 20} gives (125, 210).
    Vec2 centre{e->bounds.x + e->bounds.width / 2, e->bounds.y + e->bounds.height / 2};
    PlatformEvent down;
    down.type = PlatformEvent::Type::PointerDown;
    down.position = centre;
    PlatformEvent up = down;
    up.type = PlatformEvent::Type::PointerUp;
    // Success means that the element was found and the events were sent; a disabled element is
    // tapped too.
    ui.Dispatch(down);
    ui.Dispatch(up);
    return {};
}

Status Accessibility::Type(UiSystem& ui, std::string_view text) {
    if (ui.Focused() == nullptr) {
        return Error{"no input field has the keyboard focus"};
    }
    PlatformEvent e;
    e.type = PlatformEvent::Type::TextInput;
    e.text = std::string(text);
    ui.Dispatch(e);
    return {};
}

// Needs no focused field, unlike Type.
Status Accessibility::PressKey(UiSystem& ui, std::string_view key, bool ctrl) {
    PlatformEvent e;
    e.type = PlatformEvent::Type::Key;
    e.key = std::string(key);
    e.ctrl = ctrl;
    ui.Dispatch(e);
    return {};
}

}  // namespace engine::ui
