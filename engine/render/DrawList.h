#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// Where a text block sits inside its rectangle.
enum class TextAlign {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// Share of the free width that goes to the left of a block aligned this way: 0, 0.5 or 1.
inline float AlignFractionX(TextAlign a) {
    switch (a) {
        case TextAlign::UpperCenter:
        case TextAlign::MiddleCenter:
        case TextAlign::LowerCenter:
            return 0.5f;
        case TextAlign::UpperRight:
        case TextAlign::MiddleRight:
        case TextAlign::LowerRight:
            return 1.0f;
        default:
            return 0.0f;
    }
}

// Share of the free height that goes above a block aligned this way: 0 top, 0.5 middle, 1 bottom.
inline float AlignFractionFromTop(TextAlign a) {
    switch (a) {
        case TextAlign::MiddleLeft:
        case TextAlign::MiddleCenter:
        case TextAlign::MiddleRight:
            return 0.5f;
        case TextAlign::LowerLeft:
        case TextAlign::LowerCenter:
        case TextAlign::LowerRight:
            return 1.0f;
        default:
            return 0.0f;
    }
}

// How a text is set. `font` is a fontconfig family ("DejaVu Sans", "Noto Sans"); size is in
// canvas units (the 1080×1920 reference canvas). Texts may carry the rich-text subset
// <b>, <i>, <color=#RRGGBB[AA]>, <size=N>.
struct TextStyle {
    std::string font = "DejaVu Sans";
    float size = 40;
    Color color = Color::Black();
    TextAlign align = TextAlign::UpperLeft;
    bool wrap = true;
    bool bold = false;
    bool italic = false;
    bool richText = true;
    float lineSpacing = 1.0f;
    // How many characters (code points, markup not counted) are drawn, for text that is typed out;
    // the layout stays that of the whole text, so words never jump between lines. -1: all.
    int visibleCharacters = -1;
};

// How an image fills its rectangle when fillAmount < 1.
enum class FillMethod { Horizontal, Vertical, Radial360 };

// The widths of a picture's four edges, in the picture's own units (an SVG's user units, a PNG's
// pixels).
struct Insets {
    float left = 0, right = 0, top = 0, bottom = 0;
    bool Empty() const { return left <= 0 && right <= 0 && top <= 0 && bottom <= 0; }
};

// One frame's drawing, in painter's order, in canvas coordinates (y up, origin lower-left).
// The UI layer fills it from the node tree; the renderer draws it, windowed or offscreen.
struct DrawCommand {
    enum class Kind {
        Rect,      // a filled rectangle of `color`
        Gradient,  // a rectangle shaded from `color` (bottom or left) to `color2` (top or right)
        Image,     // `image` (a path under the content root, .svg or .png) tinted by `color`
        Text,      // `text` set in `style` inside `rect`
        PushClip,  // later commands are clipped to `rect` (intersected with the current clip)
        PopClip,
        BeginLayer,  // later commands are composed apart and drawn with `color.a` as one alpha
        EndLayer,
        CutOut,  // `image` drawn everywhere in `rect` except where `mask` (an image at `maskRect`)
                 // is opaque
    };
    Kind kind = Kind::Rect;
    Rect rect;
    Color color = Color::White();
    Color color2 = Color::White();
    bool horizontal = false;  // Gradient: left→right instead of bottom→top
    std::string image;
    std::string mask;
    Rect maskRect;
    float fillAmount = 1.0f;
    FillMethod fillMethod = FillMethod::Horizontal;
    bool preserveAspect = false;
    // Image: a nine-slice picture. The corners keep their size (the border times borderScale, in
    // canvas units), the edges stretch along their length and the middle both ways; fill and
    // aspect are then ignored.
    bool sliced = false;
    Insets border;
    float borderScale = 1.0f;
    std::string text;
    TextStyle style;
};

class DrawList {
public:
    void Clear() { _commands.clear(); }
    const std::vector<DrawCommand>& Commands() const { return _commands; }
    DrawCommand& Add(DrawCommand command) {
        _commands.push_back(std::move(command));
        return _commands.back();
    }
    DrawCommand& Add(DrawCommand::Kind kind) {
        DrawCommand& c = _commands.emplace_back();
        c.kind = kind;
        return c;
    }
    std::size_t Size() const { return _commands.size(); }
    void AddRect(Rect rect, Color color) {
        DrawCommand& c = Add(DrawCommand::Kind::Rect);
        c.rect = rect;
        c.color = color;
    }
    void AddGradient(Rect rect, Color from, Color to, bool horizontal) {
        DrawCommand& c = Add(DrawCommand::Kind::Gradient);
        c.rect = rect;
        c.color = from;
        c.color2 = to;
        c.horizontal = horizontal;
    }
    void AddImage(Rect rect, std::string image, Color tint = Color::White()) {
        DrawCommand& c = Add(DrawCommand::Kind::Image);
        c.rect = rect;
        c.color = tint;
        c.image = std::move(image);
    }
    void AddText(Rect rect, std::string text, TextStyle style) {
        DrawCommand& c = Add(DrawCommand::Kind::Text);
        c.rect = rect;
        c.text = std::move(text);
        c.style = std::move(style);
    }
    void PushClip(Rect rect) { Add(DrawCommand::Kind::PushClip).rect = rect; }
    void PopClip() { Add(DrawCommand::Kind::PopClip); }
    void BeginLayer(float alpha) { Add(DrawCommand::Kind::BeginLayer).color = {1, 1, 1, alpha}; }
    void EndLayer() { Add(DrawCommand::Kind::EndLayer); }

private:
    std::vector<DrawCommand> _commands;
};

}  // namespace engine
