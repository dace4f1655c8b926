#include "engine/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

Uint8 Channel(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

SDL_Color ToSdl(Color c) {
    return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
}

// Source colour is already multiplied by its alpha (as in a composed layer).
SDL_BlendMode PremultipliedBlend() {
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                      SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                      SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

// Keeps the destination only where the source is transparent: punches the source's shape out.
SDL_BlendMode EraseBlend() {
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                      SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO,
                                      SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

// The first `count` code points of a UTF-8 text, and how many it has in all.
std::size_t CodePoints(std::string_view text) {
    std::size_t n = 0;
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

std::string FirstCodePoints(std::string_view text, std::size_t count) {
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (count == 0)
                break;
            --count;
        }
    }
    return std::string(text.substr(0, i));
}

}  // namespace

Renderer::Renderer(RendererOptions options) : _options(std::move(options)) {}

Result<std::unique_ptr<Renderer>> Renderer::Create(RendererOptions options) {
    std::unique_ptr<Renderer> r(new Renderer(std::move(options)));
    if (auto status = r->Start(); !status) {
        return Error{status.Message()};
    }
    return r;
}

Status Renderer::Start() {
    _width = std::max(_options.width, 1);
    _height = std::max(_options.height, 1);
    bool headless = _options.mode == RenderMode::Headless;
    if (headless) {
        // Must be chosen before the video subsystem starts; a running one keeps its driver.
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        }
    }
    bool wantWindow = !headless || !_options.forceSoftware;
    if (wantWindow) {
        int started = SDL_InitSubSystem(SDL_INIT_VIDEO);
        // The driver choice is only read at start-up; a later window must not inherit it.
        if (headless)
            SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        if (started != 0) {
            if (!headless) {
                return Error{fmt::format("No video: {}", SDL_GetError())};
            }
            Log::Warning(fmt::format("Offscreen video did not start ({}); drawing in software",
                                     SDL_GetError()));
        } else {
            _videoStarted = true;
        }
    }
    if (_videoStarted && !_options.forceSoftware) {
        Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
        if (headless) {
            flags |= SDL_WINDOW_OPENGL;
        } else {
            flags |= SDL_WINDOW_RESIZABLE;
        }
        if (headless)
            SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        _window = SDL_CreateWindow(_options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, _width, _height, flags);
        if (_window != nullptr) {
            _renderer = SDL_CreateRenderer(_window, -1,
                                           SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        }
        if (headless)
            SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
        if (_renderer == nullptr && _window != nullptr && !headless) {
            // A desktop without a GPU driver still gets a window, drawn in software.
            Log::Warning(fmt::format("No accelerated renderer ({}); the window draws in software",
                                     SDL_GetError()));
            _renderer =
                SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        }
        if (_renderer == nullptr) {
            std::string why = SDL_GetError();
            if (_window != nullptr) {
                SDL_DestroyWindow(_window);
                _window = nullptr;
            }
            if (!headless) {
                return Error{fmt::format("No renderer for the window: {}", why)};
            }
            Log::Warning(fmt::format("Offscreen OpenGL failed ({}); drawing in software", why));
        }
    }
    if (_renderer == nullptr) {
        _softwareSurface =
            SDL_CreateRGBSurfaceWithFormat(0, _width, _height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (_softwareSurface == nullptr) {
            return Error{fmt::format("No surface to draw on: {}", SDL_GetError())};
        }
        _renderer = SDL_CreateSoftwareRenderer(_softwareSurface);
        if (_renderer == nullptr) {
            return Error{fmt::format("No software renderer: {}", SDL_GetError())};
        }
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(_renderer, &info);
    _backend = info.name != nullptr ? info.name : "unknown";
    if (_window != nullptr) {
        SDL_GetRendererOutputSize(_renderer, &_width, &_height);
        if (!headless) {
            SDL_SetWindowMinimumSize(_window, 180, 320);
        }
    }
    // Custom blend modes are what layers and cut-outs compose with; the software renderer lacks
    // them.
    _customBlend = _backend != "software";
    const char* video = _videoStarted ? SDL_GetCurrentVideoDriver() : nullptr;
    Log::Info(fmt::format("Renderer: {} {} on {} ({}x{})", headless ? "headless" : "window",
                          _backend, video != nullptr && _window != nullptr ? video : "a surface",
                          _width, _height));

    std::filesystem::path root = _options.contentRoot;
    if (root.empty()) {
        if (auto* e = Engine::CurrentOrNull())
            root = e->ContentDir();
    }
    _text = std::make_shared<TextLayout>();
    _images = std::make_unique<ImageCache>(_renderer, root);
    UpdateMapping();
    if (!EnsureFrame()) {
        return Error{fmt::format("No frame texture: {}", SDL_GetError())};
    }
    return {};
}

Renderer::~Renderer() {
    for (auto& [key, run] : _runs)
        SDL_DestroyTexture(run.texture);
    _runs.clear();
    _images.reset();
    for (auto& layer : _layers)
        SDL_DestroyTexture(layer.texture);
    if (_frame != nullptr)
        SDL_DestroyTexture(_frame);
    if (_renderer != nullptr)
        SDL_DestroyRenderer(_renderer);
    if (_window != nullptr)
        SDL_DestroyWindow(_window);
    if (_softwareSurface != nullptr)
        SDL_FreeSurface(_softwareSurface);
    _text.reset();
    if (_videoStarted)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Renderer::UpdateMapping() {
    _scale = std::min(static_cast<float>(_width) / CanvasWidth,
                      static_cast<float>(_height) / CanvasHeight);
    _offsetX = (static_cast<float>(_width) - CanvasWidth * _scale) / 2;
    _offsetY = (static_cast<float>(_height) - CanvasHeight * _scale) / 2;
}

Vec2 Renderer::ToCanvas(Vec2 pixel) const {
    return {(pixel.x - _offsetX) / _scale, CanvasHeight - (pixel.y - _offsetY) / _scale};
}

Vec2 Renderer::ToPixels(Vec2 canvas) const {
    return {_offsetX + canvas.x * _scale, _offsetY + (CanvasHeight - canvas.y) * _scale};
}

bool Renderer::EnsureFrame() {
    if (_frame != nullptr) {
        int w = 0, h = 0;
        SDL_QueryTexture(_frame, nullptr, nullptr, &w, &h);
        if (w == _width && h == _height)
            return true;
        SDL_DestroyTexture(_frame);
        for (auto& layer : _layers)
            SDL_DestroyTexture(layer.texture);
        _layers.clear();
    }
    _frame = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                               _width, _height);
    if (_frame == nullptr)
        return false;
    SDL_SetTextureBlendMode(_frame, SDL_BLENDMODE_NONE);
    SDL_SetRenderTarget(_renderer, _frame);
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
    SDL_RenderClear(_renderer);
    SDL_SetRenderTarget(_renderer, nullptr);
    return true;
}

bool Renderer::OpenLayer() {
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
        SDL_RenderSetClipRect(_renderer, nullptr);
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 0);
        SDL_RenderFillRect(_renderer, &layer.lastDirty);
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    }
    ApplyClip();
    return true;
}

SDL_Rect Renderer::CloseLayer(SDL_Texture*& texture) {
    Target top = _targets.back();
    _targets.pop_back();
    _layers[_targets.size() - 1].lastDirty = top.dirty;
    texture = top.texture;
    SetTarget(_targets.back().texture);
    return top.dirty;
}

void Renderer::Touch(float x, float y, float w, float h) {
    const ClipState& c = _clips.back();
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
    int dx1 = std::max(d.x + d.w, x1), dy1 = std::max(d.y + d.h, y1);
    d.x = std::min(d.x, x0);
    d.y = std::min(d.y, y0);
    d.w = dx1 - d.x;
    d.h = dy1 - d.y;
}

bool Renderer::Visible(const Rect& r) const {
    const ClipState& c = _clips.back();
    Vec2 tl = ToPixels({r.x, r.y + r.height});
    float x1 = tl.x + r.width * _scale, y1 = tl.y + r.height * _scale;
    return !c.empty && tl.x < static_cast<float>(c.x + c.w) && x1 > static_cast<float>(c.x) &&
           tl.y < static_cast<float>(c.y + c.h) && y1 > static_cast<float>(c.y);
}

void Renderer::Composite(SDL_Texture* layer, const SDL_Rect& area, float alpha) {
    if (area.w <= 0 || area.h <= 0)
        return;
    Uint8 a = Channel(alpha);
    // Layer colours are premultiplied, so the colour is scaled by the alpha too.
    Uint8 k = _customBlend ? a : 255;
    SDL_SetTextureColorMod(layer, k, k, k);
    SDL_SetTextureAlphaMod(layer, a);
    SDL_RenderCopy(_renderer, layer, &area, &area);
    Touch(static_cast<float>(area.x), static_cast<float>(area.y), static_cast<float>(area.w),
          static_cast<float>(area.h));
}

void Renderer::SetTarget(SDL_Texture* target) {
    SDL_SetRenderTarget(_renderer, target);
    ApplyClip();
}

void Renderer::ApplyClip() {
    const ClipState& c = _clips.back();
    SDL_Rect r{c.x, c.y, c.w, c.h};
    SDL_RenderSetClipRect(_renderer, &r);
}

void Renderer::PushClip(const Rect& rect) {
    ClipState top = _clips.back();
    Vec2 a = ToPixels({rect.x, rect.y + rect.height});
    Vec2 b = ToPixels({rect.x + rect.width, rect.y});
    int x0 = std::max(top.x, static_cast<int>(std::lround(a.x)));
    int y0 = std::max(top.y, static_cast<int>(std::lround(a.y)));
    int x1 = std::min(top.x + top.w, static_cast<int>(std::lround(b.x)));
    int y1 = std::min(top.y + top.h, static_cast<int>(std::lround(b.y)));
    ClipState next{top.empty || x1 <= x0 || y1 <= y0, x0, y0, std::max(0, x1 - x0),
                   std::max(0, y1 - y0)};
    _clips.push_back(next);
    if (!next.empty)
        ApplyClip();
}

void Renderer::PopClip() {
    if (_clips.size() <= 1)
        return;  // an unbalanced pop keeps the canvas clip
    _clips.pop_back();
    ApplyClip();
}

void Renderer::BeginLayer() {
    if (!OpenLayer()) {
        // Draw straight through rather than lose the content.
        _targets.push_back({_targets.back().texture, {0, 0, 0, 0}, true});
    }
}

void Renderer::EndLayer(float alpha) {
    if (_targets.size() <= 1)
        return;
    if (_targets.back().passthrough) {
        SDL_Rect dirty = _targets.back().dirty;
        _targets.pop_back();
        Touch(static_cast<float>(dirty.x), static_cast<float>(dirty.y), static_cast<float>(dirty.w),
              static_cast<float>(dirty.h));
        return;
    }
    SDL_Texture* layer = nullptr;
    SDL_Rect area = CloseLayer(layer);
    Composite(layer, area, alpha);
}

void Renderer::Draw(const DrawList& list, Color background) {
    if (!EnsureFrame()) {
        Log::Error(fmt::format("Renderer: no frame to draw on: {}", SDL_GetError()));
        return;
    }
    _clips.clear();
    _clips.push_back({false, static_cast<int>(std::lround(_offsetX)),
                      static_cast<int>(std::lround(_offsetY)),
                      static_cast<int>(std::lround(CanvasWidth * _scale)),
                      static_cast<int>(std::lround(CanvasHeight * _scale))});
    _targets.assign(1, Target{_frame, {0, 0, 0, 0}});
    SDL_SetRenderTarget(_renderer, _frame);
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_Color bg = ToSdl(background);
    const ClipState& canvas = _clips.back();
    bool bars = canvas.x > 0 || canvas.y > 0 || canvas.w < _width || canvas.h < _height;
    // One full-screen pass when the canvas fills the output; the bars stay black otherwise.
    if (bars) {
        SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
    } else {
        SDL_SetRenderDrawColor(_renderer, bg.r, bg.g, bg.b, 255);
    }
    SDL_RenderClear(_renderer);
    ApplyClip();
    if (bars && (bg.r != 0 || bg.g != 0 || bg.b != 0)) {
        SDL_SetRenderDrawColor(_renderer, bg.r, bg.g, bg.b, 255);
        SDL_RenderFillRect(_renderer, nullptr);
    }

    std::vector<float> layerAlphas;
    std::vector<std::size_t> layerClipDepth;
    for (const DrawCommand& c : list.Commands()) {
        bool hidden = _clips.back().empty;
        switch (c.kind) {
            case DrawCommand::Kind::Rect:
                if (!hidden)
                    DrawRect(c);
                break;
            case DrawCommand::Kind::Gradient:
                if (!hidden)
                    DrawGradient(c);
                break;
            case DrawCommand::Kind::Image:
                if (!hidden)
                    DrawImage(c);
                break;
            case DrawCommand::Kind::Text:
                if (!hidden)
                    DrawText(c);
                break;
            case DrawCommand::Kind::CutOut:
                if (!hidden)
                    DrawCutOut(c);
                break;
            case DrawCommand::Kind::PushClip:
                PushClip(c.rect);
                break;
            case DrawCommand::Kind::PopClip:
                PopClip();
                break;
            case DrawCommand::Kind::BeginLayer:
                layerAlphas.push_back(std::clamp(c.color.a, 0.0f, 1.0f));
                layerClipDepth.push_back(_clips.size());
                BeginLayer();
                break;
            case DrawCommand::Kind::EndLayer:
                if (layerAlphas.empty())
                    break;
                // Clips pushed inside the layer and never popped end with it.
                while (_clips.size() > layerClipDepth.back())
                    _clips.pop_back();
                EndLayer(layerAlphas.back());
                layerAlphas.pop_back();
                layerClipDepth.pop_back();
                break;
        }
    }
    while (!layerAlphas.empty()) {  // a list that forgot to end its layers still shows them
        while (_clips.size() > layerClipDepth.back())
            _clips.pop_back();
        EndLayer(layerAlphas.back());
        layerAlphas.pop_back();
        layerClipDepth.pop_back();
    }
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetRenderTarget(_renderer, nullptr);
    ++_frameNumber;
    _images->EndFrame();
    TrimRuns();
}

void Renderer::Present() {
    if (_window == nullptr)
        return;
    SDL_SetRenderTarget(_renderer, nullptr);
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_RenderCopy(_renderer, _frame, nullptr, nullptr);
    SDL_RenderPresent(_renderer);
}

void Renderer::Sync() {
    Uint32 pixel = 0;
    SDL_Rect one{0, 0, 1, 1};
    SDL_SetRenderTarget(_renderer, _frame);
    SDL_RenderReadPixels(_renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    SDL_SetRenderTarget(_renderer, nullptr);
}

Status Renderer::Screenshot(const std::filesystem::path& file) {
    SDL_Surface* shot =
        SDL_CreateRGBSurfaceWithFormat(0, _width, _height, 32, SDL_PIXELFORMAT_ABGR8888);
    if (shot == nullptr)
        return Error{fmt::format("Screenshot: {}", SDL_GetError())};
    SDL_SetRenderTarget(_renderer, _frame);
    int rc = SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, shot->pixels,
                                  shot->pitch);
    SDL_SetRenderTarget(_renderer, nullptr);
    if (rc != 0) {
        SDL_FreeSurface(shot);
        return Error{fmt::format("Screenshot: could not read the frame: {}", SDL_GetError())};
    }
    // The frame is opaque; a driver may leave alpha undefined in a target texture.
    auto* pixels = static_cast<Uint8*>(shot->pixels);
    for (int y = 0; y < _height; ++y) {
        Uint8* row = pixels + static_cast<std::ptrdiff_t>(y) * shot->pitch;
        for (int x = 0; x < _width; ++x)
            row[x * 4 + 3] = 255;
    }
    std::error_code ec;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    rc = IMG_SavePNG(shot, file.string().c_str());
    SDL_FreeSurface(shot);
    if (rc != 0)
        return Error{
            fmt::format("Screenshot: could not write {}: {}", file.string(), IMG_GetError())};
    return {};
}

void Renderer::Resize(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (_window != nullptr) {
        SDL_SetWindowSize(_window, width, height);
        SDL_GetRendererOutputSize(_renderer, &_width, &_height);
    } else {
        _width = width;
        _height = height;
    }
    UpdateMapping();
    EnsureFrame();
}

void Renderer::DrawRect(const DrawCommand& c) {
    if (c.color.a <= 0 || c.rect.width <= 0 || c.rect.height <= 0 || !Visible(c.rect))
        return;
    Vec2 tl = ToPixels({c.rect.x, c.rect.y + c.rect.height});
    SDL_FRect r{tl.x, tl.y, c.rect.width * _scale, c.rect.height * _scale};
    SDL_Color k = ToSdl(c.color);
    // Opaque fills skip blending: the software GPU then never reads the pixels underneath.
    SDL_SetRenderDrawBlendMode(_renderer, k.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(_renderer, k.r, k.g, k.b, k.a);
    SDL_RenderFillRectF(_renderer, &r);
    Touch(r.x, r.y, r.w, r.h);
}

void Renderer::DrawGradient(const DrawCommand& c) {
    if (c.rect.width <= 0 || c.rect.height <= 0 || !Visible(c.rect))
        return;
    Vec2 tl = ToPixels({c.rect.x, c.rect.y + c.rect.height});
    Vec2 br = ToPixels({c.rect.x + c.rect.width, c.rect.y});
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
    SDL_SetRenderDrawBlendMode(
        _renderer, from.a == 255 && to.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(_renderer, nullptr, v, 4, indices, 6);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    Touch(tl.x, tl.y, br.x - tl.x, br.y - tl.y);
}

Rect Renderer::FittedRect(const DrawCommand& c) {
    Rect r = c.rect;
    if (!c.preserveAspect)
        return r;
    auto natural = _images->NaturalSize(c.image);
    if (!natural || natural->x <= 0 || natural->y <= 0 || r.width <= 0 || r.height <= 0)
        return r;
    float k = std::min(r.width / natural->x, r.height / natural->y);
    float w = natural->x * k, h = natural->y * k;
    return {r.x + (r.width - w) / 2, r.y + (r.height - h) / 2, w, h};
}

void Renderer::PrefetchImage(const DrawCommand& c) {
    Rect r = FittedRect(c);
    _images->Prefetch(c.image, static_cast<int>(std::ceil(r.width * _scale)),
                      static_cast<int>(std::ceil(r.height * _scale)));
}

bool Renderer::IsImageReady(const DrawCommand& c) {
    Rect r = FittedRect(c);
    return _images->IsReady(c.image, static_cast<int>(std::ceil(r.width * _scale)),
                            static_cast<int>(std::ceil(r.height * _scale)));
}

void Renderer::DrawImage(const DrawCommand& c) {
    if (c.color.a <= 0 || c.fillAmount <= 0)
        return;
    // Culled before the image is looked at: rows scrolled out of view cost nothing.
    if (!Visible(c.rect))
        return;
    Rect r = FittedRect(c);
    if (r.width <= 0 || r.height <= 0)
        return;
    SDL_Texture* t = _images->Get(c.image, static_cast<int>(std::ceil(r.width * _scale)),
                                  static_cast<int>(std::ceil(r.height * _scale)));
    if (t == nullptr)
        return;
    DrawTexture(t, r, c.color, std::min(c.fillAmount, 1.0f), c.fillMethod);
}

void Renderer::DrawTexture(SDL_Texture* t, Rect rect, Color tint, float fill, FillMethod method) {
    SDL_Color k = ToSdl(tint);
    SDL_SetTextureColorMod(t, k.r, k.g, k.b);
    SDL_SetTextureAlphaMod(t, k.a);
    int tw = 0, th = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
    Vec2 tl = ToPixels({rect.x, rect.y + rect.height});
    float pw = rect.width * _scale, ph = rect.height * _scale;
    Touch(tl.x, tl.y, pw, ph);
    if (fill >= 1) {
        SDL_FRect dst{tl.x, tl.y, pw, ph};
        SDL_RenderCopyF(_renderer, t, nullptr, &dst);
        return;
    }
    if (method == FillMethod::Horizontal) {
        // Fills from the left edge.
        SDL_Rect src{0, 0, std::max(1, static_cast<int>(std::lround(tw * fill))), th};
        SDL_FRect dst{tl.x, tl.y, pw * fill, ph};
        SDL_RenderCopyF(_renderer, t, &src, &dst);
        return;
    }
    if (method == FillMethod::Vertical) {
        // Fills from the bottom edge.
        int sh = std::max(1, static_cast<int>(std::lround(th * fill)));
        SDL_Rect src{0, th - sh, tw, sh};
        SDL_FRect dst{tl.x, tl.y + ph * (1 - fill), pw, ph * fill};
        SDL_RenderCopyF(_renderer, t, &src, &dst);
        return;
    }
    // Radial: a sweep clockwise from twelve o'clock around the centre. Between the sweep's ends and
    // the rectangle's corners the edge is straight, so one triangle per stretch is exact.
    float sweep = fill * 2 * std::numbers::pi_v<float>;
    std::vector<float> angles{0};
    for (int corner = 0; corner < 4; ++corner) {
        float a = std::numbers::pi_v<float> * (0.25f + 0.5f * static_cast<float>(corner));
        if (a < sweep)
            angles.push_back(a);
    }
    angles.push_back(sweep);
    float cx = tl.x + pw / 2, cy = tl.y + ph / 2;
    auto vertex = [&](float u, float v) {  // u, v in [-1, 1], v up
        return SDL_Vertex{
            {cx + u * pw / 2, cy - v * ph / 2}, {255, 255, 255, 255}, {(u + 1) / 2, (1 - v) / 2}};
    };
    std::vector<SDL_Vertex> verts;
    verts.push_back(vertex(0, 0));
    for (float a : angles) {
        float dx = std::sin(a), dy = std::cos(a);
        float m = std::max(std::fabs(dx), std::fabs(dy));
        verts.push_back(vertex(dx / m, dy / m));
    }
    for (auto& v : verts)
        v.color = k;
    std::vector<int> indices;
    for (int i = 1; i + 1 < static_cast<int>(verts.size()); ++i) {
        indices.insert(indices.end(), {0, i, i + 1});
    }
    SDL_RenderGeometry(_renderer, t, verts.data(), static_cast<int>(verts.size()), indices.data(),
                       static_cast<int>(indices.size()));
}

const Renderer::RunTexture* Renderer::Run(const TextRun& run, const std::string& family) {
    int px = std::max(1, static_cast<int>(std::lround(run.size * _scale)));
    std::string key =
        fmt::format("{}\x1f{}\x1f{}\x1f{}", family, static_cast<int>(run.face), px, run.text);
    if (auto it = _runs.find(key); it != _runs.end()) {
        it->second.lastUsed = _frameNumber;
        return it->second.texture != nullptr ? &it->second : nullptr;
    }
    RunTexture entry;
    entry.lastUsed = _frameNumber;
    if (TTF_Font* font = _text->Fonts().Get(family, run.face, px)) {
        // Rendered white so that one texture serves every colour and fade.
        if (SDL_Surface* s =
                TTF_RenderUTF8_Blended(font, run.text.c_str(), SDL_Color{255, 255, 255, 255})) {
            entry.texture = SDL_CreateTextureFromSurface(_renderer, s);
            entry.width = s->w;
            entry.height = s->h;
            entry.ascent = TTF_FontAscent(font);
            SDL_FreeSurface(s);
            if (entry.texture != nullptr)
                SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
        }
    }
    auto [it, inserted] = _runs.emplace(std::move(key), entry);
    return it->second.texture != nullptr ? &it->second : nullptr;
}

void Renderer::TrimRuns() {
    constexpr std::uint64_t keepFrames = 120;
    for (auto it = _runs.begin(); it != _runs.end();) {
        if (_frameNumber - it->second.lastUsed > keepFrames) {
            if (it->second.texture != nullptr)
                SDL_DestroyTexture(it->second.texture);
            it = _runs.erase(it);
        } else {
            ++it;
        }
    }
}

void Renderer::DrawText(const DrawCommand& c) {
    if (c.style.color.a <= 0 || c.text.empty())
        return;
    auto layout = _text->Layout(c.text, c.style, c.rect.width);
    float top = c.rect.y + c.rect.height -
                (c.rect.height - layout->height) * AlignFractionFromTop(c.style.align);
    // Text may overflow its rectangle, so the block's own extent decides whether it shows.
    float blockLeft = std::min(
        c.rect.x, c.rect.x + (c.rect.width - layout->width) * AlignFractionX(c.style.align));
    if (!Visible({blockLeft, top - layout->height, std::max(layout->width, c.rect.width),
                  layout->height}))
        return;
    float ax = AlignFractionX(c.style.align);
    bool typed = c.style.visibleCharacters >= 0;
    std::size_t remaining = typed ? static_cast<std::size_t>(c.style.visibleCharacters) : 0;
    TextRun partial;
    for (const TextLine& line : layout->lines) {
        float left = c.rect.x + (c.rect.width - line.width) * ax;
        float baselinePx = ToPixels({0, top - line.ascent}).y;
        for (const TextRun& whole : line.runs) {
            const TextRun* shown = &whole;
            if (typed) {
                if (remaining == 0)
                    return;
                std::size_t n = CodePoints(whole.text);
                if (n > remaining) {
                    partial = whole;
                    partial.text = FirstCodePoints(whole.text, remaining);
                    shown = &partial;
                    remaining = 0;
                } else {
                    remaining -= n;
                }
            }
            const TextRun& run = *shown;
            const RunTexture* t = Run(run, c.style.font);
            if (t == nullptr)
                continue;
            Color k = run.hasColor ? run.color : c.style.color;
            if (run.hasColor)
                k.a *= c.style.color.a;
            SDL_Color sk = ToSdl(k);
            SDL_SetTextureColorMod(t->texture, sk.r, sk.g, sk.b);
            SDL_SetTextureAlphaMod(t->texture, sk.a);
            float x = ToPixels({left + run.x, 0}).x;
            SDL_FRect dst{std::round(x), std::round(baselinePx) - static_cast<float>(t->ascent),
                          static_cast<float>(t->width), static_cast<float>(t->height)};
            SDL_RenderCopyF(_renderer, t->texture, nullptr, &dst);
            Touch(dst.x, dst.y, dst.w, dst.h);
        }
        top -= line.height;
    }
}

void Renderer::DrawCutOut(const DrawCommand& c) {
    if (c.color.a <= 0)
        return;
    if (!_customBlend) {
        if (!_reportedBlend) {
            _reportedBlend = true;
            Log::Warning(
                "The software renderer cannot cut shapes out; cut-out images are drawn whole");
        }
    }
    bool composed = _customBlend && OpenLayer();
    if (c.image.empty()) {
        DrawRect(c);
    } else {
        DrawImage(c);
    }
    if (!composed)
        return;
    Vec2 tl = ToPixels({c.maskRect.x, c.maskRect.y + c.maskRect.height});
    SDL_FRect hole{tl.x, tl.y, c.maskRect.width * _scale, c.maskRect.height * _scale};
    SDL_Texture* mask = c.mask.empty() ? nullptr
                                       : _images->Get(c.mask, static_cast<int>(std::ceil(hole.w)),
                                                      static_cast<int>(std::ceil(hole.h)));
    if (mask != nullptr) {
        SDL_SetTextureBlendMode(mask, EraseBlend());
        SDL_SetTextureColorMod(mask, 255, 255, 255);
        SDL_SetTextureAlphaMod(mask, 255);
        SDL_RenderCopyF(_renderer, mask, nullptr, &hole);
        SDL_SetTextureBlendMode(mask, SDL_BLENDMODE_BLEND);
    } else if (c.mask.empty()) {
        SDL_SetRenderDrawBlendMode(_renderer, EraseBlend());
        SDL_SetRenderDrawColor(_renderer, 255, 255, 255, 255);
        SDL_RenderFillRectF(_renderer, &hole);
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    }
    SDL_Texture* layer = nullptr;
    SDL_Rect area = CloseLayer(layer);
    Composite(layer, area, 1.0f);
}

Vec2 Renderer::WindowToCanvas(float x, float y) const {
    float kx = 1, ky = 1;
    if (_window != nullptr) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(_window, &ww, &wh);
        if (ww > 0 && wh > 0) {
            kx = static_cast<float>(_width) / static_cast<float>(ww);
            ky = static_cast<float>(_height) / static_cast<float>(wh);
        }
    }
    return ToCanvas({x * kx, y * ky});
}

bool Renderer::ToPlatformEvent(const SDL_Event& e, PlatformEvent& out) {
    using T = PlatformEvent::Type;
    switch (e.type) {
        case SDL_QUIT:
            out.type = T::Quit;
            return true;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && _window != nullptr) {
                SDL_GetRendererOutputSize(_renderer, &_width, &_height);
                UpdateMapping();
                EnsureFrame();
                out.type = T::Resized;
                out.position = {static_cast<float>(_width), static_cast<float>(_height)};
                return true;
            }
            return false;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches arrive as finger events; SDL's mouse copies of them would double every tap.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                return false;
            out.type = e.type == SDL_MOUSEBUTTONDOWN ? T::PointerDown : T::PointerUp;
            out.position =
                WindowToCanvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID)
                return false;
            out.type = T::PointerMove;
            out.position =
                WindowToCanvas(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            return true;
        case SDL_MOUSEWHEEL:
            out.type = T::Wheel;
            out.wheel = {e.wheel.preciseX, e.wheel.preciseY};
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
                out.wheel = out.wheel * -1.0f;
            {
                int mx = 0, my = 0;
                SDL_GetMouseState(&mx, &my);
                out.position = WindowToCanvas(static_cast<float>(mx), static_cast<float>(my));
            }
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            out.type = e.type == SDL_FINGERDOWN ? T::PointerDown
                       : e.type == SDL_FINGERUP ? T::PointerUp
                                                : T::PointerMove;
            out.position = ToCanvas({e.tfinger.x * static_cast<float>(_width),
                                     e.tfinger.y * static_cast<float>(_height)});
            return true;
        case SDL_KEYDOWN:
            out.type = T::Key;
            out.key = SDL_GetKeyName(e.key.keysym.sym);
            out.ctrl = (e.key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
            return true;
        case SDL_TEXTINPUT:
            out.type = T::TextInput;
            out.text = e.text.text;
            return true;
        default:
            return false;
    }
}

void Renderer::PollEvents(const std::function<void(const PlatformEvent&)>& callback) {
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        PlatformEvent out;
        if (ToPlatformEvent(e, out) && callback)
            callback(out);
    }
}

}  // namespace engine
