#pragma once

#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/EngineHarness.h"

namespace ui_test {

using engine::Node;
using engine::Rect;
using engine::Vec2;

// An engine with the UI system installed and helpers that build widgets at canvas positions.
class UiTest : public testing_support::EngineTest {
protected:
    UiTest() : ui(engine::ui::UiSystem::Install(engine())) {}

    // A full-canvas root.
    Node& Root(const std::string& name = "Canvas") {
        Node& root = engine().CreateRoot(name);
        root.Rect().Stretch();
        return root;
    }
    // A child whose lower-left corner sits at (x, y) from the parent's lower-left corner.
    static Node& Box(Node& parent, const std::string& name, Rect r) {
        Node& n = parent.AddChild(name);
        auto& rt = n.Rect();
        rt.anchorMin = {0, 0};
        rt.anchorMax = {0, 0};
        rt.pivot = {0, 0};
        rt.anchoredPosition = {r.x, r.y};
        rt.sizeDelta = {r.width, r.height};
        return n;
    }
    static engine::ui::Image& Panel(Node& parent, const std::string& name, Rect r) {
        return Box(parent, name, r).AddComponent<engine::ui::Image>();
    }
    // A button with an image and a label child; counts its clicks into `clicks`.
    static engine::ui::Button& MakeButton(Node& parent, const std::string& name, Rect r,
                                          int* clicks, const std::string& label = "") {
        Node& n = Box(parent, name, r);
        n.AddComponent<engine::ui::Image>();
        auto& b = n.AddComponent<engine::ui::Button>();
        if (clicks != nullptr)
            b.OnClick.AddForever([clicks] { ++*clicks; });
        if (!label.empty()) {
            Node& l = n.AddChild("Label");
            l.Rect().Stretch();
            l.AddComponent<engine::ui::Text>().text = label;
        }
        return b;
    }

    void Send(engine::PlatformEvent::Type type, Vec2 p) {
        engine::PlatformEvent e;
        e.type = type;
        e.position = p;
        ui.Dispatch(e);
    }
    void Down(Vec2 p) { Send(engine::PlatformEvent::Type::PointerDown, p); }
    void Move(Vec2 p) { Send(engine::PlatformEvent::Type::PointerMove, p); }
    void Up(Vec2 p) { Send(engine::PlatformEvent::Type::PointerUp, p); }
    void Tap(Vec2 p) {
        Down(p);
        Up(p);
    }
    // Presses at `from`, moves in `steps` equal steps (one frame each) to `to`, releases there.
    void Drag(Vec2 from, Vec2 to, int steps = 5) {
        Down(from);
        for (int i = 1; i <= steps; ++i) {
            float t = static_cast<float>(i) / static_cast<float>(steps);
            Move({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
            harness.Frames(1);
        }
        Up(to);
    }

    engine::ui::UiSystem& ui;
};

}  // namespace ui_test
