#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/RenderTypes.h"

namespace engine::ui {

// The immediate-mode debug buttons: a caller asks for a button every frame while it wants one,
// and the call answers whether the button was tapped since the previous call. Rectangles are in
// canvas units measured from the top-left corner (y down), as such passes are written. They are
// drawn above everything and take taps before any widget.
class DebugGui {
public:
    bool Button(Rect topLeftRect, const std::string& label);

    struct Entry {
        Rect rect;  // on the canvas, y up
        std::string label;
    };
    // Buttons asked for in the last complete frame.
    const std::vector<Entry>& Visible() const { return _shown; }

    // Used by the UI system: draws this frame's buttons and keeps them for the next frame's taps.
    void EndFrame(DrawList& list);
    // True when a button of the last frame lies under the point.
    bool Hit(Vec2 canvasPoint) const;
    void PointerDown(Vec2 canvasPoint);
    void PointerUp(Vec2 canvasPoint);

private:
    static Rect ToCanvas(Rect topLeftRect);
    const Entry* At(Vec2 p) const;

    std::vector<Entry> _asked;
    std::vector<Entry> _shown;
    std::vector<std::string> _clicked;
    std::string _pressedLabel;
};

}  // namespace engine::ui
