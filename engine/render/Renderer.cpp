/*
 * Plays draw lists into a frame texture and keeps that texture, the canvas mapping and the output
 * size in step. Create opens the device and Start builds the text, image and layer helpers around
 * its SDL renderer. Draw then walks the commands in order, sending shapes to the painter and clips
 * and layers to the layer stack. Size changes, whether asked for through Resize or reported by
 * PollEvents, end in FollowOutputSize. Present, Sync and Screenshot work on the frame that Draw
 * left behind.
 */
#include "engine/render/Renderer.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/FrameCapture.h"
#include "engine/render/SdlInput.h"

namespace engine {

Renderer::Renderer(RendererOptions options, std::unique_ptr<RenderDevice> device)
    : _options(std::move(options)), _device(std::move(device)) {}

Result<std::unique_ptr<Renderer>> Renderer::Create(RendererOptions options) {
    auto device = RenderDevice::Open(options);
    if (!device)
        return device.GetError();
    // The options are moved only now, after Open has read them. If Start fails, the destructor
    // runs on a partly built renderer, where resetting an empty pointer does nothing.
    std::unique_ptr<Renderer> r(new Renderer(std::move(options), std::move(*device)));
    if (auto status = r->Start(); !status) {
        return Error{status.Message()};
    }
    return r;
}

Status Renderer::Start() {
    // The requested size stands for offscreen drawing. With a window, OutputSize replaces it by
    // the drawable size: a 540x960 window on a display with two pixels per unit gives 1080x1920.
    _width = std::max(_options.width, 1);
    _height = std::max(_options.height, 1);
    _device->OutputSize(_width, _height);
    std::filesystem::path root = _options.contentRoot;
    if (root.empty()) {
        if (auto* e = Engine::CurrentOrNull())
            root = e->ContentDir();
    }
    SDL_Renderer* sdl = _device->Sdl();
    // Order matters from here on: the text texture cache takes the layout's fonts, the painter
    // takes references to the other helpers, and FollowOutputSize uses both the painter and the
    // layers.
    _text = std::make_shared<TextLayout>();
    ImageBudget budget;
    if (_options.mode == RenderMode::Headless) {
        // Headless frames and screenshots show every picture that decodes within its budget.
        budget.waitPerFrame = budget.decodeTime;
    }
    _images = std::make_unique<ImageCache>(sdl, root, budget);
    _textTextures = std::make_unique<TextTextureCache>(sdl, _text->Fonts());
    _layers = std::make_unique<LayerStack>(sdl, _device->HasCustomBlend());
    _painter = std::make_unique<PrimitivePainter>(sdl, _device->HasCustomBlend(), *_layers,
                                                  *_images, *_text, *_textTextures);
    if (!FollowOutputSize()) {
        return Error{fmt::format("No frame texture: {}", SDL_GetError())};
    }
    return {};
}

Renderer::~Renderer() {
    // Textures go before the renderer that made them; the fonts the text textures came from last.
    _painter.reset();
    _layers.reset();
    _textTextures.reset();
    _images.reset();
    _device.reset();
    // Drops only this renderer's share; a holder of SharedText keeps the layout alive.
    _text.reset();
}

// Returns false when the frame texture cannot be made. The mapping and the painter already follow
// the new size by then.
bool Renderer::FollowOutputSize() {
    _mapping = CanvasMapping::For(_width, _height);
    _painter->SetMapping(_mapping);
    return _layers->EnsureFrame(_width, _height);
}

// Asks for the same size and rounding as IsImageReady, so that one can be polled for the picture
// started here.
void Renderer::PrefetchImage(const DrawCommand& c) {
    auto want = _painter->PicturePixels(c);
    _images->Prefetch(c.image, want.width, want.height, want.size);
}

bool Renderer::IsImageReady(const DrawCommand& c) {
    auto want = _painter->PicturePixels(c);
    return _images->IsReady(c.image, want.width, want.height, want.size);
}

void Renderer::Draw(const DrawList& list, Color background) {
    // Checked on each frame because Resize and PollEvents only log a failed frame texture.
    if (!_layers->EnsureFrame(_width, _height)) {
        Log::Error(fmt::format("Renderer: no frame to draw on: {}", SDL_GetError()));
        return;
    }
    _layers->BeginFrame(_mapping, background);
    LayerStack& layers = *_layers;
    PrimitivePainter& paint = *_painter;
    // Two stacks that grow and shrink together, one entry per open layer: its opacity and the clip
    // depth it began at.
    std::vector<float> layerAlphas;
    std::vector<std::size_t> layerClipDepth;
    auto endLayer = [&] {
        // Clips pushed inside the layer and never popped end with it.
        layers.TrimClips(layerClipDepth.back());
        layers.EndLayer(layerAlphas.back());
        layerAlphas.pop_back();
        layerClipDepth.pop_back();
    };
    for (const DrawCommand& c : list.Commands()) {
        // Asked anew for each command, as clips and layers change the answer. Only drawing is
        // skipped while hidden; clip and layer commands still run, or later pops and ends would
        // match the wrong entries.
        bool hidden = layers.Hidden();
        switch (c.kind) {
            case DrawCommand::Kind::Rect:
                if (!hidden)
                    paint.DrawRect(c);
                break;
            case DrawCommand::Kind::Gradient:
                if (!hidden)
                    paint.DrawGradient(c);
                break;
            case DrawCommand::Kind::Image:
                if (!hidden)
                    paint.DrawImage(c);
                break;
            case DrawCommand::Kind::Text:
                if (!hidden)
                    paint.DrawText(c);
                break;
            case DrawCommand::Kind::CutOut:
                if (!hidden)
                    paint.DrawCutOut(c);
                break;
            case DrawCommand::Kind::PushClip:
                layers.PushClip(c.rect);
                break;
            case DrawCommand::Kind::PopClip:
                layers.PopClip();
                break;
            case DrawCommand::Kind::BeginLayer:
                layerAlphas.push_back(std::clamp(c.color.a, 0.0f, 1.0f));
                // Taken before the layer begins. A layer opened at clip depth 1 that pushes two
                // clips and pops one ends at depth 2, and endLayer passes 1 to TrimClips.
                layerClipDepth.push_back(layers.ClipDepth());
                layers.BeginLayer();
                break;
            case DrawCommand::Kind::EndLayer:
                // An end without an open layer is ignored, which also keeps endLayer from reading
                // empty stacks.
                if (!layerAlphas.empty())
                    endLayer();
                break;
        }
    }
    while (!layerAlphas.empty())  // a list that forgot to end its layers still shows them
        endLayer();
    layers.EndFrame();
    _images->EndFrame();
    _textTextures->EndFrame();
}

void Renderer::Present() {
    SDL_Window* window = _device->Window();
    if (window == nullptr)
        return;
    SDL_Renderer* sdl = _device->Sdl();
    // Target null is the window itself. A clip left on it would cut the copy, and the null
    // rectangles stretch the whole frame over the whole output.
    SDL_SetRenderTarget(sdl, nullptr);
    SDL_RenderSetClipRect(sdl, nullptr);
    SDL_RenderCopy(sdl, _layers->Frame(), nullptr, nullptr);
    SDL_RenderPresent(sdl);
}

void Renderer::Sync() {
    FrameCapture::Sync(_device->Sdl(), _layers->Frame());
}

Status Renderer::Screenshot(const std::filesystem::path& file) {
    return FrameCapture::WritePng(_device->Sdl(), _layers->Frame(), _width, _height, file);
}

void Renderer::Resize(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    // A window takes its size in window units, and OutputSize then reads back the pixels. Without
    // a window OutputSize changes nothing, so the members are set directly.
    if (SDL_Window* window = _device->Window()) {
        SDL_SetWindowSize(window, width, height);
    } else {
        _width = width;
        _height = height;
    }
    _device->OutputSize(_width, _height);
    if (!FollowOutputSize())
        Log::Error(fmt::format("Renderer: no frame at {}x{}: {}", _width, _height, SDL_GetError()));
}

void Renderer::PollEvents(const std::function<void(const PlatformEvent&)>& callback) {
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        PlatformEvent out;
        // Size and mapping are passed afresh for each event, so events queued behind a resize are
        // translated with the new placement.
        if (!SdlInput::Translate(e, {_device->Window(), _width, _height, _mapping}, out))
            continue;
        if (out.type == PlatformEvent::Type::Resized) {
            // The size, mapping and frame are updated before the callback, which can therefore
            // already use the new scale. This happens even when no callback is given.
            _device->OutputSize(_width, _height);
            if (!FollowOutputSize())
                Log::Error(fmt::format("Renderer: no frame at {}x{}: {}", _width, _height,
                                       SDL_GetError()));
            out.position = {static_cast<float>(_width), static_cast<float>(_height)};
        }
        if (callback)
            callback(out);
    }
}

}  // namespace engine
