#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Result.h"
#include "engine/render/CanvasMapping.h"
#include "engine/render/DrawList.h"
#include "engine/render/ImageCache.h"
#include "engine/render/LayerStack.h"
#include "engine/render/PlatformEvent.h"
#include "engine/render/PrimitivePainter.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/TextLayout.h"
#include "engine/render/TextTextureCache.h"

struct SDL_Renderer;

namespace engine {

// Draws draw lists into a window or offscreen. The canvas is scaled uniformly to the output and
// centred, with black bars on the sides that are left over. Main thread only.
//
// Each frame is drawn into a texture of the output's size and copied to the window by Present, so
// Screenshot can read the last drawn frame back at any time.
class Renderer {
public:
    static Result<std::unique_ptr<Renderer>> Create(RendererOptions options);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws one frame over `background` (the bars are always black).
    void Draw(const DrawList& list, Color background = Color::Black());
    // Shows the last drawn frame in the window.
    void Present();
    // Waits until the GPU has finished the frame drawn (by reading one pixel back); for timing.
    void Sync();
    // Writes the last drawn frame as a PNG file (its folder is created when missing).
    Status Screenshot(const std::filesystem::path& file);

    // Turns pending SDL events into platform events in canvas coordinates. A Resized event carries
    // the new output size in pixels in `position`.
    void PollEvents(const std::function<void(const PlatformEvent&)>& callback);

    // Changes the output size (the window's, or the offscreen frame's).
    void Resize(int width, int height);

    int OutputWidth() const { return _width; }
    int OutputHeight() const { return _height; }
    // Output pixels per canvas unit.
    float Scale() const { return _mapping.scale; }
    Vec2 ToCanvas(Vec2 pixel) const { return _mapping.ToCanvas(pixel); }
    Vec2 ToPixels(Vec2 canvas) const { return _mapping.ToPixels(canvas); }

    // "opengl", "opengles2", "software"...: SDL's name of the renderer in use.
    const std::string& BackendName() const { return _device->BackendName(); }
    bool IsHeadless() const { return _options.mode == RenderMode::Headless; }

    // The text layout the renderer breaks lines with; the UI measures texts with the same one.
    TextLayout& Text() { return *_text; }
    const std::shared_ptr<TextLayout>& SharedText() const { return _text; }
    ImageCache& Images() { return *_images; }
    // Starts decoding an image command's picture at the size it will be drawn at, on a worker
    // thread (see ImageCache::Prefetch).
    void PrefetchImage(const DrawCommand& image);
    bool IsImageReady(const DrawCommand& image);

    // Rendered text runs kept as textures.
    std::size_t TextTextureCount() const { return _textTextures->Count(); }
    SDL_Renderer* Sdl() const { return _device->Sdl(); }

private:
    Renderer(RendererOptions options, std::unique_ptr<RenderDevice> device);
    Status Start();
    // Follows the output size: the canvas placement and the frame texture.
    bool FollowOutputSize();

    RendererOptions _options;
    // Declared first so that it goes last: every texture below belongs to its renderer.
    std::unique_ptr<RenderDevice> _device;
    int _width = 0, _height = 0;
    CanvasMapping _mapping;
    std::shared_ptr<TextLayout> _text;
    std::unique_ptr<ImageCache> _images;
    std::unique_ptr<TextTextureCache> _textTextures;
    std::unique_ptr<LayerStack> _layers;
    std::unique_ptr<PrimitivePainter> _painter;
};

}  // namespace engine
