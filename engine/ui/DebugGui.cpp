/*
 * Buttons asked for during a frame collect in _asked; EndFrame draws them and moves them to
 * _shown, which taps are tested against. A completed tap queues its label in _clicked until the
 * next Button call with that label takes it.
 */
#include "engine/ui/DebugGui.h"

#include <algorithm>

#include "engine/core/Canvas.h"

namespace engine::ui {

Rect DebugGui::ToCanvas(Rect r) {
    // Flips y: a rectangle at y 10 with height 40 gets its lower edge at CanvasHeight - 50.
    return {r.x, CanvasHeight - r.y - r.height, r.width, r.height};
}

bool DebugGui::Button(Rect topLeftRect, const std::string& label) {
    _asked.push_back({ToCanvas(topLeftRect), label});
    auto it = std::find(_clicked.begin(), _clicked.end(), label);
    if (it == _clicked.end()) {
        return false;
    }
    // Takes one entry, so each tap answers true once.
    _clicked.erase(it);
    return true;
}

void DebugGui::EndFrame(DrawList& list) {
    for (auto& e : _asked) {
        list.AddRect(e.rect, {0.15f, 0.15f, 0.15f, 0.85f});
        TextStyle style;
        style.size = std::min(28.0f, e.rect.height * 0.6f);
        style.color = Color::White();
        style.align = TextAlign::MiddleCenter;
        style.wrap = false;
        style.richText = false;
        list.AddText(e.rect, e.label, style);
    }
    _shown = std::move(_asked);
    _asked.clear();
    // A tap on a button that nobody asked for again is forgotten.
    std::erase_if(_clicked, [&](const std::string& label) {
        return std::none_of(_shown.begin(), _shown.end(),
                            [&](const Entry& e) { return e.label == label; });
    });
}

const DebugGui::Entry* DebugGui::At(Vec2 p) const {
    // Searched from the back, as later buttons are drawn over earlier ones.
    for (auto it = _shown.rbegin(); it != _shown.rend(); ++it) {
        if (it->rect.Contains(p)) {
            return &*it;
        }
    }
    return nullptr;
}

bool DebugGui::Hit(Vec2 p) const {
    return At(p) != nullptr;
}

void DebugGui::PointerDown(Vec2 p) {
    const Entry* e = At(p);
    _pressedLabel = e ? e->label : std::string();
}

void DebugGui::PointerUp(Vec2 p) {
    const Entry* e = At(p);
    // Compared by label, since the entries are rebuilt every frame.
    if (e != nullptr && !_pressedLabel.empty() && e->label == _pressedLabel) {
        _clicked.push_back(_pressedLabel);
    }
    _pressedLabel.clear();
}

}  // namespace engine::ui
