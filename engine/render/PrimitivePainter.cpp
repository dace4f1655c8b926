/*
 * Draws single commands (rectangles, gradients, images, text and cut-outs) with SDL. Commands come
 * in canvas units with y up; a method first drops what is transparent, empty or outside the clip,
 * then maps its rectangle to pixels with y down, draws, and tells the LayerStack which pixels it
 * touched, since a layer composes only over that area. Image and text textures come from shared
 * caches, so their modulation is set before a draw instead of being taken as found. DrawImage
 * passes on to DrawSliced or DrawTexture, and DrawCutOut wraps the ordinary drawing in a layer of
 * its own.
 */
#include "engine/render/PrimitivePainter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/render/ImageCache.h"
#include "engine/render/LayerStack.h"
#include "engine/render/SdlColor.h"
#include "engine/render/TextLayout.h"
#include "engine/render/TextTextureCache.h"

namespace engine {

// Rounded up so that a picture has no fewer pixels than the area it covers: 10.2 pixels ask for
// 11.
int PrimitivePainter::PixelWidth(const Rect& r) const {
    return static_cast<int>(std::ceil(r.width * _mapping.scale));
}

int PrimitivePainter::PixelHeight(const Rect& r) const {
    return static_cast<int>(std::ceil(r.height * _mapping.scale));
}

void PrimitivePainter::DrawRect(const DrawCommand& c) {
    if (c.color.a <= 0 || c.rect.width <= 0 || c.rect.height <= 0 || !_layers.Visible(c.rect))
        return;
    // The canvas has y up, so the top-left pixel comes from the rectangle's upper edge, y +
    // height.
    Vec2 tl = _mapping.ToPixels({c.rect.x, c.rect.y + c.rect.height});
    SDL_FRect r{tl.x, tl.y, c.rect.width * _mapping.scale, c.rect.height * _mapping.scale};
    SDL_Color k = ToSdl(c.color);
    // Opaque fills skip blending: the software GPU then never reads the pixels underneath.
    SDL_SetRenderDrawBlendMode(_renderer, k.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(_renderer, k.r, k.g, k.b, k.a);
    SDL_RenderFillRectF(_renderer, &r);
    _layers.Touch(r.x, r.y, r.w, r.h);
}

void PrimitivePainter::DrawGradient(const DrawCommand& c) {
    if (c.rect.width <= 0 || c.rect.height <= 0 || !_layers.Visible(c.rect))
        return;
    Vec2 tl = _mapping.ToPixels({c.rect.x, c.rect.y + c.rect.height});
    Vec2 br = _mapping.ToPixels({c.rect.x + c.rect.width, c.rect.y});
    // A horizontal gradient runs from `color` at the left to `color2` at the right, a vertical one
    // from `color` at the bottom to `color2` at the top. That is why the top-right and bottom-left
    // corners are the same in both cases.
    SDL_Color from = ToSdl(c.color), to = ToSdl(c.color2);
    // Corners: top-left, top-right, bottom-right, bottom-left.
    SDL_Color tlc = c.horizontal ? from : to, trc = to, brc = c.horizontal ? to : from, blc = from;
    SDL_Vertex v[4] = {
        {{tl.x, tl.y}, tlc, {0, 0}},
        {{br.x, tl.y}, trc, {1, 0}},
        {{br.x, br.y}, brc, {1, 1}},
        {{tl.x, br.y}, blc, {0, 1}},
    };
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    // Geometry without a texture uses the renderer's draw blend mode. Both ends have to be opaque
    // before blending can be left out, because alpha is interpolated between them.
    SDL_SetRenderDrawBlendMode(
        _renderer, from.a == 255 && to.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(_renderer, nullptr, v, 4, indices, 6);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    _layers.Touch(tl.x, tl.y, br.x - tl.x, br.y - tl.y);
}

// Shrinks or grows the picture to the largest size that fits and centres it. A 200×100 picture in
// a 100×100 rectangle gets k = 0.5, so it is 100×50 with 25 units free above and below. The
// rectangle comes back unchanged when the aspect is not to be kept, the natural size is unknown or
// there is no area.
Rect PrimitivePainter::FittedRect(const DrawCommand& c) {
    Rect r = c.rect;
    if (!c.preserveAspect)
        return r;
    auto natural = _images.NaturalSize(c.image);
    if (!natural || natural->x <= 0 || natural->y <= 0 || r.width <= 0 || r.height <= 0)
        return r;
    float k = std::min(r.width / natural->x, r.height / natural->y);
    float w = natural->x * k, h = natural->y * k;
    return {r.x + (r.width - w) / 2, r.y + (r.height - h) / 2, w, h};
}

PrimitivePainter::PictureRequest PrimitivePainter::PicturePixels(const DrawCommand& c) {
    if (c.sliced && !c.border.Empty()) {
        // Rasterised at the scale its corners are drawn at, so that they stay sharp.
        auto natural = _images.NaturalSize(c.image);
        if (natural && natural->x > 0 && natural->y > 0) {
            // The size follows the border scale and not the rectangle, so a panel that is resized
            // keeps asking for the same picture. A natural 48×48 at border scale 0.5 and mapping
            // scale 1.5 gives k = 0.75 and 36×36 pixels.
            float k = std::max(c.borderScale, 0.0f) * _mapping.scale;
            return {std::max(1, static_cast<int>(std::ceil(natural->x * k))),
                    std::max(1, static_cast<int>(std::ceil(natural->y * k))), PictureSize::Exact};
        }
    }
    // Also taken by a sliced picture whose natural size is not known.
    Rect r = FittedRect(c);
    return {PixelWidth(r), PixelHeight(r), PictureSize::Rounded};
}

// Gives the borders' sizes on the canvas, with negative ones taken as zero. When two opposite
// borders are wider than the rectangle, all four shrink by one factor, so that the corners keep
// their proportions: 30 + 30 in a width of 40 gives a factor of 2/3 and 20 + 20.
Insets PrimitivePainter::DrawnBorders(const DrawCommand& c) {
    float k = std::max(c.borderScale, 0.0f);
    Insets b{std::max(c.border.left, 0.0f) * k, std::max(c.border.right, 0.0f) * k,
             std::max(c.border.top, 0.0f) * k, std::max(c.border.bottom, 0.0f) * k};
    float across = b.left + b.right, down = b.top + b.bottom;
    float shrink = 1;
    if (across > c.rect.width && across > 0)
        shrink = std::min(shrink, c.rect.width / across);
    if (down > c.rect.height && down > 0)
        shrink = std::min(shrink, c.rect.height / down);
    return {b.left * shrink, b.right * shrink, b.top * shrink, b.bottom * shrink};
}

// Draws a picture as a 3×3 grid whose corners keep their drawn border size while the middle row
// and column stretch. Two sets of edges are worked out separately, in texture pixels and in output
// pixels, and are then paired cell by cell.
void PrimitivePainter::DrawSliced(const DrawCommand& c) {
    auto natural = _images.NaturalSize(c.image);
    if (!natural || natural->x <= 0 || natural->y <= 0)
        return;
    PictureRequest want = PicturePixels(c);
    SDL_Texture* t = _images.Get(c.image, want.width, want.height, want.size);
    if (t == nullptr)
        return;
    int tw = 0, th = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
    if (tw <= 0 || th <= 0)
        return;
    // The border in texture pixels; edges that overlap are split between their two sides.
    auto texel = [](float units, float natural, int size) {
        // Borders are given in the picture's natural units: a border of 10 in a natural width of
        // 40 is 20 texels of an 80-texel texture.
        return std::clamp(static_cast<int>(std::lround(std::max(units, 0.0f) * size / natural)), 0,
                          size);
    };
    int sl = texel(c.border.left, natural->x, tw), sr = texel(c.border.right, natural->x, tw);
    int st = texel(c.border.top, natural->y, th), sb = texel(c.border.bottom, natural->y, th);
    // Rounding alone can cause an overlap: two halves of 5 texels round to 3 + 3. The left side
    // then becomes 5 * 3 / 6 = 2 and the right takes the remaining 3, so the sum is exactly the
    // texture's width.
    if (sl + sr > tw) {
        sl = tw * sl / (sl + sr);
        sr = tw - sl;
    }
    if (st + sb > th) {
        st = th * st / (st + sb);
        sb = th - st;
    }
    Insets d = DrawnBorders(c);
    float s = _mapping.scale;
    Vec2 tl = _mapping.ToPixels({c.rect.x, c.rect.y + c.rect.height});
    float pw = c.rect.width * s, ph = c.rect.height * s;
    // Column and row edges from the left and from the top, in texture and in output pixels.
    const int srcX[4] = {0, sl, tw - sr, tw};
    const int srcY[4] = {0, st, th - sb, th};
    // The right and bottom edges are measured back from the far side, so the middle takes up
    // whatever the two borders leave.
    const float dstX[4] = {tl.x, tl.x + d.left * s, tl.x + pw - d.right * s, tl.x + pw};
    const float dstY[4] = {tl.y, tl.y + d.top * s, tl.y + ph - d.bottom * s, tl.y + ph};
    // The stretched parts sample half a texel inside their slice, so that linear filtering does
    // not bleed the corners' colour along the edges. Where the borders take the whole picture (a
    // pill's round ends), nothing is left between them: the line of texels at the seam stretches.
    auto inset = [](int from, int to, int size, int part, float& u0, float& u1) {
        // Outer slices use their full extent; the adjustments below are for the middle one.
        u0 = static_cast<float>(from);
        u1 = static_cast<float>(to);
        if (part != 1)
            return;
        // A middle slice from 10 to 30 samples 10.5 to 29.5. A slice one texel wide would be
        // turned inside out or flattened by this, so it samples its centre at both ends.
        if (to - from > 1) {
            u0 += 0.5f;
            u1 -= 0.5f;
        } else if (to > from) {
            u0 = u1 = (u0 + u1) / 2;
        } else {
            // With no texels in the middle, both ends sample the seam itself, kept half a texel
            // away from the texture's border: a seam at 0 samples 0.5.
            u0 = u1 = std::clamp(u0, 0.5f, static_cast<float>(size) - 0.5f);
        }
    };
    SDL_Color k = ToSdl(c.color);
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
    std::vector<SDL_Vertex> verts;
    std::vector<int> indices;
    verts.reserve(36);
    indices.reserve(54);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // An outer slice without texels is a missing border and is skipped. A middle one
            // without texels is kept, since it stretches the seam, unless it has no output size
            // either.
            if ((srcX[col + 1] <= srcX[col] && col != 1) ||
                (srcY[row + 1] <= srcY[row] && row != 1) || dstX[col + 1] <= dstX[col] ||
                dstY[row + 1] <= dstY[row])
                continue;
            float u0 = 0, u1 = 0, v0 = 0, v1 = 0;
            inset(srcX[col], srcX[col + 1], tw, col, u0, u1);
            inset(srcY[row], srcY[row + 1], th, row, v0, v1);
            // Texture coordinates for SDL geometry run from 0 to 1, so the texel positions are
            // divided by the texture's size.
            u0 /= static_cast<float>(tw);
            u1 /= static_cast<float>(tw);
            v0 /= static_cast<float>(th);
            v1 /= static_cast<float>(th);
            int first = static_cast<int>(verts.size());
            verts.push_back({{dstX[col], dstY[row]}, k, {u0, v0}});
            verts.push_back({{dstX[col + 1], dstY[row]}, k, {u1, v0}});
            verts.push_back({{dstX[col + 1], dstY[row + 1]}, k, {u1, v1}});
            verts.push_back({{dstX[col], dstY[row + 1]}, k, {u0, v1}});
            // Two triangles per cell, sharing the diagonal from its top-left to its bottom-right
            // corner. The cells go out in one draw call, and the reserved 36 vertices and 54
            // indices are nine cells of 4 and 6.
            indices.insert(indices.end(),
                           {first, first + 1, first + 2, first, first + 2, first + 3});
        }
    }
    if (!indices.empty()) {
        SDL_RenderGeometry(_renderer, t, verts.data(), static_cast<int>(verts.size()),
                           indices.data(), static_cast<int>(indices.size()));
    }
    _layers.Touch(tl.x, tl.y, pw, ph);
}

void PrimitivePainter::DrawImage(const DrawCommand& c) {
    if (c.color.a <= 0 || c.fillAmount <= 0)
        return;
    // Culled before the image is looked at: rows scrolled out of view cost nothing.
    if (!_layers.Visible(c.rect))
        return;
    // Slicing takes precedence over fitting and filling: the grid covers the whole rectangle, and
    // a partial fill amount does not shorten it.
    if (c.sliced && !c.border.Empty()) {
        if (c.rect.width > 0 && c.rect.height > 0)
            DrawSliced(c);
        return;
    }
    Rect r = FittedRect(c);
    if (r.width <= 0 || r.height <= 0)
        return;
    SDL_Texture* t = _images.Get(c.image, PixelWidth(r), PixelHeight(r));
    if (t == nullptr)
        return;
    DrawTexture(t, r, c.color, std::min(c.fillAmount, 1.0f), c.fillMethod);
}

void PrimitivePainter::DrawTexture(SDL_Texture* t, Rect rect, Color tint, float fill,
                                   FillMethod method) {
    SDL_Color k = ToSdl(tint);
    SDL_SetTextureColorMod(t, k.r, k.g, k.b);
    SDL_SetTextureAlphaMod(t, k.a);
    int tw = 0, th = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
    Vec2 tl = _mapping.ToPixels({rect.x, rect.y + rect.height});
    float pw = rect.width * _mapping.scale, ph = rect.height * _mapping.scale;
    // The whole rectangle counts as touched even when a partial fill covers less; a larger area
    // does not change the picture.
    _layers.Touch(tl.x, tl.y, pw, ph);
    if (fill >= 1) {
        SDL_FRect dst{tl.x, tl.y, pw, ph};
        SDL_RenderCopyF(_renderer, t, nullptr, &dst);
        return;
    }
    if (method == FillMethod::Horizontal) {
        // Fills from the left edge.
        SDL_Rect src{0, 0, std::max(1, static_cast<int>(std::lround(tw * fill))), th};
        // A fill of 0.25 puts 25 of 100 texels on a quarter of the width, so the picture is
        // uncovered and not squeezed. At least one texel is copied, because a tiny fill could
        // round to an empty source.
        SDL_FRect dst{tl.x, tl.y, pw * fill, ph};
        SDL_RenderCopyF(_renderer, t, &src, &dst);
        return;
    }
    if (method == FillMethod::Vertical) {
        // Fills from the bottom edge.
        int sh = std::max(1, static_cast<int>(std::lround(th * fill)));
        SDL_Rect src{0, th - sh, tw, sh};
        // Texture rows run downwards, so the lowest rows are the last ones. At 0.3 of 100 rows the
        // source is rows 70 to 99, and the target starts 70% down the rectangle.
        SDL_FRect dst{tl.x, tl.y + ph * (1 - fill), pw, ph * fill};
        SDL_RenderCopyF(_renderer, t, &src, &dst);
        return;
    }
    // SDL geometry ignores the texture's modulation set above, so the tint is passed on for the
    // vertices.
    DrawRadialFill(t, tl, pw, ph, fill, tint);
}

void PrimitivePainter::DrawRadialFill(SDL_Texture* t, Vec2 tl, float pw, float ph, float fill,
                                      Color tint) {
    // A sweep clockwise from twelve o'clock around the centre. Between the sweep's ends and the
    // rectangle's corners the edge is straight, so one triangle per stretch is exact.
    float sweep = fill * 2 * std::numbers::pi_v<float>;
    // The corners lie at 45, 135, 225 and 315 degrees, and those inside the sweep become points on
    // the edge. A fill of 0.5 gives 0, 45, 135 and 180 degrees, which makes three triangles.
    std::vector<float> angles{0};
    for (int corner = 0; corner < 4; ++corner) {
        float a = std::numbers::pi_v<float> * (0.25f + 0.5f * static_cast<float>(corner));
        if (a < sweep)
            angles.push_back(a);
    }
    angles.push_back(sweep);
    float cx = tl.x + pw / 2, cy = tl.y + ph / 2;
    SDL_Color k = ToSdl(tint);
    // Maps the unit square to the rectangle and to the texture, turning v over for both because
    // their y runs down. The angles belong to the square, so the corners stay at those angles in a
    // rectangle of any shape.
    auto vertex = [&](float u, float v) {  // u, v in [-1, 1], v up
        return SDL_Vertex{{cx + u * pw / 2, cy - v * ph / 2}, k, {(u + 1) / 2, (1 - v) / 2}};
    };
    std::vector<SDL_Vertex> verts;
    verts.reserve(angles.size() + 1);
    verts.push_back(vertex(0, 0));
    for (float a : angles) {
        float dx = std::sin(a), dy = std::cos(a);
        // Dividing by the larger component moves the point from the circle out to the square's
        // edge: 45 degrees goes from (0.71, 0.71) to (1, 1). The larger component is at least
        // about 0.71, so the division is defined.
        float m = std::max(std::fabs(dx), std::fabs(dy));
        verts.push_back(vertex(dx / m, dy / m));
    }
    std::vector<int> indices;
    // A fan around vertex 0, the centre.
    for (int i = 1; i + 1 < static_cast<int>(verts.size()); ++i) {
        indices.insert(indices.end(), {0, i, i + 1});
    }
    SDL_RenderGeometry(_renderer, t, verts.data(), static_cast<int>(verts.size()), indices.data(),
                       static_cast<int>(indices.size()));
}

void PrimitivePainter::DrawText(const DrawCommand& c) {
    if (c.style.color.a <= 0 || c.text.empty())
        return;
    auto layout = _text.Layout(c.text, c.style, c.rect.width);
    // `top` is the block's upper edge in canvas units. A block 80 high in a rectangle from 100 to
    // 300 with fraction 0.5 starts at 300 - 60 = 240. For a block higher than the rectangle the
    // difference is negative, and the text overflows.
    float top = c.rect.y + c.rect.height -
                (c.rect.height - layout->height) * AlignFractionFromTop(c.style.align);
    // Text may overflow its rectangle, so the block's own extent decides whether it shows.
    float blockLeft = std::min(
        c.rect.x, c.rect.x + (c.rect.width - layout->width) * AlignFractionX(c.style.align));
    if (!_layers.Visible({blockLeft, top - layout->height, std::max(layout->width, c.rect.width),
                          layout->height}))
        return;
    float ax = AlignFractionX(c.style.align);
    bool typed = c.style.visibleCharacters >= 0;
    // Counts the code points still to be shown, over the whole text and not per line. Line breaks
    // and spaces dropped by wrapping are in no run, so they use up none; a negative
    // visibleCharacters shows the whole text.
    std::size_t remaining = typed ? static_cast<std::size_t>(c.style.visibleCharacters) : 0;
    // Declared outside the loops because `shown` points to it while a shortened run is drawn.
    TextRun partial;
    std::vector<float> runPixels;
    float rectLeftPx = _mapping.ToPixels({c.rect.x, 0}).x;
    float rectWidthPx = c.rect.width * _mapping.scale;
    for (const TextLine& line : layout->lines) {
        // Runs are placed by their widths at the pixel size they are drawn at: a font's advances
        // do not scale exactly with its size, so canvas widths would open or close the gaps
        // between runs at any scale but 1.
        runPixels.clear();
        float linePx = 0;
        for (const TextRun& run : line.runs) {
            // Has to match the pixel size used for the texture below, or the runs would be placed
            // by widths other than those drawn.
            int px = std::max(1, static_cast<int>(std::lround(run.size * _mapping.scale)));
            runPixels.push_back(
                _text.RunWidth(run.text, c.style.font, run.face, static_cast<float>(px)));
            linePx += runPixels.back();
        }
        // The line is aligned by the width of its complete runs, so text that is being typed out
        // does not shift as characters appear.
        float x = rectLeftPx + (rectWidthPx - linePx) * ax;
        float baselinePx = _mapping.ToPixels({0, top - line.ascent}).y;
        std::size_t index = 0;
        for (const TextRun& whole : line.runs) {
            float runX = x;
            // Advanced before anything can skip the run, so a run without a texture still leaves
            // its space.
            x += runPixels[index++];
            const TextRun* shown = &whole;
            if (typed) {
                if (remaining == 0)
                    return;
                std::size_t n = utf8::CountCodePoints(whole.text);
                // With 5 characters left, the runs "abc" and "def" show "abc" and "de"; the run
                // after them ends the whole method, later lines included.
                if (n > remaining) {
                    partial = whole;
                    partial.text = utf8::FirstCodePoints(whole.text, remaining);
                    shown = &partial;
                    remaining = 0;
                } else {
                    remaining -= n;
                }
            }
            const TextRun& run = *shown;
            int px = std::max(1, static_cast<int>(std::lround(run.size * _mapping.scale)));
            const TextTextureCache::Entry* t = _textTextures.Get(run, c.style.font, px);
            if (t == nullptr)
                continue;
            Color k = run.hasColor ? run.color : c.style.color;
            // A tag's colour replaces the style's colour but is still multiplied by the style's
            // alpha, so fading a text also fades its coloured parts.
            if (run.hasColor)
                k.a *= c.style.color.a;
            SDL_Color sk = ToSdl(k);
            SDL_SetTextureColorMod(t->texture, sk.r, sk.g, sk.b);
            SDL_SetTextureAlphaMod(t->texture, sk.a);
            // Placed on whole pixels at the texture's own size, so that one texel falls on one
            // pixel. Subtracting the texture's ascent puts runs of different sizes on a common
            // baseline.
            SDL_FRect dst{std::round(runX), std::round(baselinePx) - static_cast<float>(t->ascent),
                          static_cast<float>(t->width), static_cast<float>(t->height)};
            SDL_RenderCopyF(_renderer, t->texture, nullptr, &dst);
            _layers.Touch(dst.x, dst.y, dst.w, dst.h);
        }
        top -= line.height;
    }
}

// Draws a shape and then erases a hole in it. The shape gets its own layer because erasing works
// on the current target: without one, the hole would also go through what was drawn earlier.
void PrimitivePainter::DrawCutOut(const DrawCommand& c) {
    if (c.color.a <= 0)
        return;
    // Warns once per painter, not on every frame.
    if (!_customBlend && !_reportedBlend) {
        _reportedBlend = true;
        Log::Warning("The software renderer cannot cut shapes out; cut-out images are drawn whole");
    }
    // When this is false no layer was pushed, so the method has to return before EndLayer, which
    // would otherwise close a layer belonging to someone else.
    bool composed = _customBlend && _layers.OpenLayer();
    if (c.image.empty()) {
        DrawRect(c);
    } else {
        DrawImage(c);
    }
    if (!composed)
        return;
    Vec2 tl = _mapping.ToPixels({c.maskRect.x, c.maskRect.y + c.maskRect.height});
    SDL_FRect hole{tl.x, tl.y, c.maskRect.width * _mapping.scale,
                   c.maskRect.height * _mapping.scale};
    // A mask that is named but has no texture takes neither branch below, so the shape is composed
    // whole.
    SDL_Texture* mask = c.mask.empty() ? nullptr
                                       : _images.Get(c.mask, static_cast<int>(std::ceil(hole.w)),
                                                     static_cast<int>(std::ceil(hole.h)));
    if (mask != nullptr) {
        SDL_SetTextureBlendMode(mask, EraseBlend());
        SDL_SetTextureColorMod(mask, 255, 255, 255);
        SDL_SetTextureAlphaMod(mask, 255);
        SDL_RenderCopyF(_renderer, mask, nullptr, &hole);
        // The mask comes from the shared image cache, so its blend mode is put back; otherwise the
        // same picture drawn as an ordinary image would erase too.
        SDL_SetTextureBlendMode(mask, SDL_BLENDMODE_BLEND);
    } else if (c.mask.empty()) {
        // With no mask named, the whole mask rectangle is cut out. The hole is not reported as
        // touched, since erasing adds nothing to the layer.
        SDL_SetRenderDrawBlendMode(_renderer, EraseBlend());
        SDL_SetRenderDrawColor(_renderer, 255, 255, 255, 255);
        SDL_RenderFillRectF(_renderer, &hole);
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    }
    // The cut-out's own layer composes at full alpha.
    _layers.EndLayer(1.0f);
}

}  // namespace engine
