#pragma once

#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextMeasure.h"

namespace engine::ui {

// A text block set inside its node's rectangle.
class Text : public Graphic {
public:
    Text() {
        color = Color::Black();
        raycastTarget = false;
    }

    std::string text;
    TextStyle style;

    void SetText(std::string value) { text = std::move(value); }
    const std::string& GetText() const { return text; }

    // Lays the text out in `width` (the node's own width, unscaled, when width < 0), with the
    // engine's TextMeasurer service when there is one.
    TextMetrics Measure(float width = -1) const;
    float FirstLineHeight(float width = -1) const { return Measure(width).firstLineHeight; }
    int LineCount(float width = -1) const { return Measure(width).LineCount(); }
    // The height the text needs at its node's width.
    float PreferredHeight() const { return Measure().height; }
    float PreferredWidth() const { return Measure(0).width; }

    void Populate(DrawList& list, Rect rect, const DrawState& state) override;

    // The measurer in use: the engine's service (the renderer's text layout once UseTextLayout
    // has been called; a text layout of its own otherwise), or the approximate one without an
    // engine.
    static TextMeasurer& Measurer();

private:
    // The last layout, reused while text, style, width and measurer stay the same: layout
    // groups and dialogs ask for it every frame.
    struct Cache {
        bool valid = false;
        std::string text;
        TextStyle style;
        float width = 0;
        const TextMeasurer* measurer = nullptr;
        TextMetrics metrics;
    };
    mutable Cache _cache;
};

}  // namespace engine::ui
