#pragma once

#include "engine/core/Math.h"
#include "engine/render/CanvasMapping.h"
#include "engine/render/DrawList.h"
#include "engine/render/ImageCache.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class LayerStack;
class TextLayout;
class TextTextureCache;

// Draws one command at a time (rectangles, gradients, images, texts, cut-outs) onto the layer
// stack's current target, culling what lies outside the current clip.
class PrimitivePainter {
public:
    PrimitivePainter(SDL_Renderer* renderer, bool customBlend, LayerStack& layers,
                     ImageCache& images, TextLayout& text, TextTextureCache& textTextures)
        : _renderer(renderer),
          _customBlend(customBlend),
          _layers(layers),
          _images(images),
          _text(text),
          _textTextures(textTextures) {}

    // The canvas placement the next commands are drawn with.
    void SetMapping(const CanvasMapping& mapping) { _mapping = mapping; }

    void DrawRect(const DrawCommand& c);
    void DrawGradient(const DrawCommand& c);
    void DrawImage(const DrawCommand& c);
    void DrawText(const DrawCommand& c);
    void DrawCutOut(const DrawCommand& c);

    // Where an image command's picture lands: its rectangle, or the part of it that keeps the
    // picture's aspect.
    Rect FittedRect(const DrawCommand& c);
    // The size in output pixels an image command's picture is decoded at, and whether exactly.
    struct PictureRequest {
        int width = 0, height = 0;
        PictureSize size = PictureSize::Rounded;
    };
    PictureRequest PicturePixels(const DrawCommand& c);
    // The picture's size in output pixels for a canvas rectangle.
    int PixelWidth(const Rect& r) const;
    int PixelHeight(const Rect& r) const;

private:
    void DrawSliced(const DrawCommand& c);
    // A sliced command's corner sizes in canvas units, shrunk alike where the rectangle is
    // smaller than two corners.
    static Insets DrawnBorders(const DrawCommand& c);
    void DrawTexture(SDL_Texture* texture, Rect canvasRect, Color tint, float fill,
                     FillMethod method);
    void DrawRadialFill(SDL_Texture* texture, Vec2 topLeft, float width, float height, float fill,
                        Color tint);

    SDL_Renderer* _renderer;
    bool _customBlend;
    bool _reportedBlend = false;
    LayerStack& _layers;
    ImageCache& _images;
    TextLayout& _text;
    TextTextureCache& _textTextures;
    CanvasMapping _mapping;
};

}  // namespace engine
