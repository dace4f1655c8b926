/*
 * Draws a frame into an off-screen texture and lets parts of it be drawn into full-size layer
 * textures that are then blended back with one alpha. EnsureFrame must have succeeded before
 * BeginFrame, and layers and clips are used between BeginFrame and EndFrame. Two stacks hold the
 * state: render targets with the frame at the bottom, and pixel clip rectangles with the canvas at
 * the bottom. Touch records the area drawn on the top target, and that dirty rectangle decides
 * what EndLayer copies and what OpenLayer later clears.
 */
#include "engine/render/LayerStack.h"

#include <SDL_render.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Verify.h"
#include "engine/render/SdlColor.h"

namespace engine {

// The SDL renderer must still exist here, because destroying a renderer also frees its textures.
LayerStack::~LayerStack() {
    DestroyLayers();
    if (_frame != nullptr)
        SDL_DestroyTexture(_frame);
}

void LayerStack::DestroyLayers() {
    for (auto& layer : _layers)
        SDL_DestroyTexture(layer.texture);
    _layers.clear();
}

// Returns at once when the size is unchanged. After a failed creation _frame stays null, so the
// next call tries again.
bool LayerStack::EnsureFrame(int width, int height) {
    if (_frame != nullptr) {
        if (width == _width && height == _height)
            return true;
        SDL_DestroyTexture(_frame);
        _frame = nullptr;
        // Layers share the frame's size, so they go with it; OpenLayer recreates them on demand.
        DestroyLayers();
    }
    _frame = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width,
                               height);
    if (_frame == nullptr)
        return false;
    _width = width;
    _height = height;
    SDL_SetTextureBlendMode(_frame, SDL_BLENDMODE_NONE);
    // A new target texture's content is undefined, so it starts out black.
    SDL_SetRenderTarget(_renderer, _frame);
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
    SDL_RenderClear(_renderer);
    SDL_SetRenderTarget(_renderer, nullptr);
    return true;
}

// Resets both stacks, so clips or layers left open by the previous frame do not carry over.
void LayerStack::BeginFrame(const CanvasMapping& mapping, Color background) {
    _mapping = mapping;
    _clips.clear();
    _clips.push_back({false,
                      {static_cast<int>(std::lround(mapping.offsetX)),
                       static_cast<int>(std::lround(mapping.offsetY)),
                       static_cast<int>(std::lround(CanvasWidth * mapping.scale)),
                       static_cast<int>(std::lround(CanvasHeight * mapping.scale))}});
    _targets.assign(1, Target{_frame, {0, 0, 0, 0}});
    SDL_SetRenderTarget(_renderer, _frame);
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_Color bg = ToSdl(background);
    const SDL_Rect& canvas = _clips.back().rect;
    bool bars = canvas.x > 0 || canvas.y > 0 || canvas.w < _width || canvas.h < _height;
    // One full-screen pass when the canvas fills the output; the bars stay black otherwise.
    if (bars) {
        SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
    } else {
        SDL_SetRenderDrawColor(_renderer, bg.r, bg.g, bg.b, 255);
    }
    SDL_RenderClear(_renderer);
    // The clip confines the fill below to the canvas. With a 1600×1000 output and a canvas 900
    // high at y 50, rows 50 to 949 get the background and the rest stays black.
    ApplyClip();
    if (bars && (bg.r != 0 || bg.g != 0 || bg.b != 0)) {
        SDL_SetRenderDrawColor(_renderer, bg.r, bg.g, bg.b, 255);
        SDL_RenderFillRect(_renderer, nullptr);
    }
}

// Emptying the stacks makes the checks in OpenLayer, Touch and PushClip fail until the next
// BeginFrame.
void LayerStack::EndFrame() {
    _targets.clear();
    _clips.clear();
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetRenderTarget(_renderer, nullptr);
}

// Textures are reused by nesting depth: with only the frame on the stack, depth is 0 and
// _layers[0] is taken. On failure no target is pushed.
bool LayerStack::OpenLayer() {
    TB_VERIFY(!_targets.empty(), "LayerStack: a layer was opened outside BeginFrame/EndFrame");
    std::size_t depth = _targets.size() - 1;
    while (_layers.size() <= depth) {
        SDL_Texture* t = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_TARGET, _width, _height);
        if (t == nullptr)
            return false;
        _layers.push_back({t, {0, 0, _width, _height}});  // a new texture's content is undefined
    }
    Layer& layer = _layers[depth];
    SDL_SetTextureBlendMode(layer.texture,
                            _customBlend ? PremultipliedBlend() : SDL_BLENDMODE_BLEND);
    _targets.push_back({layer.texture, {0, 0, 0, 0}});
    SDL_SetRenderTarget(_renderer, layer.texture);
    // Only what the last use drew needs clearing: a layer is mostly far smaller than the screen.
    if (layer.lastDirty.w > 0 && layer.lastDirty.h > 0) {
        // The old drawing may lie outside the current clip, and blending a transparent fill would
        // change nothing, so both are switched off for the clear.
        SDL_RenderSetClipRect(_renderer, nullptr);
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 0);
        SDL_RenderFillRect(_renderer, &layer.lastDirty);
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    }
    ApplyClip();
    return true;
}

// Pushes exactly one target either way, so each EndLayer has its match. A passthrough entry shares
// the texture below, and its content is drawn without the layer's alpha.
void LayerStack::BeginLayer() {
    if (!OpenLayer()) {
        // Draw straight through rather than lose the content.
        _targets.push_back({_targets.back().texture, {0, 0, 0, 0}, true});
    }
}

void LayerStack::EndLayer(float alpha) {
    if (_targets.size() <= 1)
        return;
    Target top = _targets.back();
    _targets.pop_back();
    if (top.passthrough) {
        Touch(static_cast<float>(top.dirty.x), static_cast<float>(top.dirty.y),
              static_cast<float>(top.dirty.w), static_cast<float>(top.dirty.h));
        return;
    }
    // After the pop this is the index OpenLayer used. It is stored before the early return, so an
    // untouched layer needs no clearing next time.
    _layers[_targets.size() - 1].lastDirty = top.dirty;
    SetTarget(_targets.back().texture);
    const SDL_Rect& area = top.dirty;
    if (area.w <= 0 || area.h <= 0)
        return;
    Uint8 a = ColorChannel(alpha);
    // Layer colours are premultiplied, so the colour is scaled by the alpha too.
    Uint8 k = _customBlend ? a : 255;
    SDL_SetTextureColorMod(top.texture, k, k, k);
    SDL_SetTextureAlphaMod(top.texture, a);
    SDL_RenderCopy(_renderer, top.texture, &area, &area);
    Touch(static_cast<float>(area.x), static_cast<float>(area.y), static_cast<float>(area.w),
          static_cast<float>(area.h));
}

// Grows the top target's dirty rectangle by the clipped area, rounded outwards: x 10.2 with width
// 5.5 covers pixels 10 to 16. Drawing into a layer that is not reported here is neither copied by
// EndLayer nor cleared on reuse.
void LayerStack::Touch(float x, float y, float w, float h) {
    TB_VERIFY(!_targets.empty(), "LayerStack: drawn outside BeginFrame/EndFrame");
    const SDL_Rect& c = _clips.back().rect;
    int x0 = std::max(c.x, static_cast<int>(std::floor(x)));
    int y0 = std::max(c.y, static_cast<int>(std::floor(y)));
    int x1 = std::min(c.x + c.w, static_cast<int>(std::ceil(x + w)));
    int y1 = std::min(c.y + c.h, static_cast<int>(std::ceil(y + h)));
    if (x1 <= x0 || y1 <= y0)
        return;
    SDL_Rect& d = _targets.back().dirty;
    if (d.w <= 0 || d.h <= 0) {
        d = {x0, y0, x1 - x0, y1 - y0};
        return;
    }
    // The far edges are taken before d.x and d.y move. Joining 10..30 with 5..12 gives x 5 and
    // width 25.
    int dx1 = std::max(d.x + d.w, x1), dy1 = std::max(d.y + d.h, y1);
    d.x = std::min(d.x, x0);
    d.y = std::min(d.y, y0);
    d.w = dx1 - d.x;
    d.h = dy1 - d.y;
}

// Canvas y points up and pixel y down, so the top left corner comes from r.y + r.height.
// Rectangles that merely share an edge with the clip do not count as visible.
bool LayerStack::Visible(const Rect& r) const {
    const ClipState& clip = _clips.back();
    const SDL_Rect& c = clip.rect;
    Vec2 tl = _mapping.ToPixels({r.x, r.y + r.height});
    float x1 = tl.x + r.width * _mapping.scale, y1 = tl.y + r.height * _mapping.scale;
    return !clip.empty && tl.x < static_cast<float>(c.x + c.w) && x1 > static_cast<float>(c.x) &&
           tl.y < static_cast<float>(c.y + c.h) && y1 > static_cast<float>(c.y);
}

// SDL does not carry the clip rectangle over to another target, so it is set again after the
// switch.
void LayerStack::SetTarget(SDL_Texture* target) {
    SDL_SetRenderTarget(_renderer, target);
    ApplyClip();
}

void LayerStack::ApplyClip() {
    SDL_RenderSetClipRect(_renderer, &_clips.back().rect);
}

void LayerStack::PushClip(const Rect& rect) {
    TB_VERIFY(!_clips.empty(), "LayerStack: a clip was pushed outside BeginFrame/EndFrame");
    ClipState top = _clips.back();
    Vec2 a = _mapping.ToPixels({rect.x, rect.y + rect.height});
    Vec2 b = _mapping.ToPixels({rect.x + rect.width, rect.y});
    int x0 = std::max(top.rect.x, static_cast<int>(std::lround(a.x)));
    int y0 = std::max(top.rect.y, static_cast<int>(std::lround(a.y)));
    int x1 = std::min(top.rect.x + top.rect.w, static_cast<int>(std::lround(b.x)));
    int y1 = std::min(top.rect.y + top.rect.h, static_cast<int>(std::lround(b.y)));
    ClipState next{top.empty || x1 <= x0 || y1 <= y0,
                   {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)}};
    _clips.push_back(next);
    // An empty clip leaves SDL's previous rectangle in place; Visible is what reports that nothing
    // shows.
    if (!next.empty)
        ApplyClip();
}

// The canvas clip at the bottom is never popped, since Touch and Visible read the top entry.
void LayerStack::PopClip() {
    if (_clips.size() <= 1)
        return;
    _clips.pop_back();
    ApplyClip();
}

// Only shortens the stack; SDL keeps its current rectangle until the next ApplyClip. A depth of at
// least 1 keeps the canvas clip.
void LayerStack::TrimClips(std::size_t depth) {
    while (_clips.size() > depth)
        _clips.pop_back();
}

}  // namespace engine
