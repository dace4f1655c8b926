#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <SDL_rect.h>

#include "engine/core/Math.h"
#include "engine/core/Result.h"
#include "engine/render/DrawList.h"
#include "engine/render/ImageCache.h"
#include "engine/render/PlatformEvent.h"
#include "engine/render/TextLayout.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
union SDL_Event;

namespace engine {

// The reference canvas every draw list is written in: 1080 × 1920, y up, origin lower-left.
inline constexpr float CanvasWidth = 1080;
inline constexpr float CanvasHeight = 1920;

enum class RenderMode {
    Window,    // a resizable portrait window with the accelerated renderer
    Headless,  // no display: SDL's offscreen video driver with OpenGL, else the software renderer
};

struct RendererOptions {
    RenderMode mode = RenderMode::Window;
    int width = 540;  // output size in pixels
    int height = 960;
    // Where image paths start; empty means the current engine's content folder.
    std::filesystem::path contentRoot;
    std::string title = "Talebound";
    // Skips OpenGL and draws with SDL's software renderer (slow; for machines without Mesa).
    bool forceSoftware = false;
};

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
    float Scale() const { return _scale; }
    Vec2 ToCanvas(Vec2 pixel) const;
    Vec2 ToPixels(Vec2 canvas) const;

    // "opengl", "opengles2", "software"...: SDL's name of the renderer in use.
    const std::string& BackendName() const { return _backend; }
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
    std::size_t TextTextureCount() const { return _runs.size(); }
    SDL_Renderer* Sdl() const { return _renderer; }

private:
    struct ClipState {
        bool empty = false;
        int x = 0, y = 0, w = 0, h = 0;
    };
    struct RunTexture {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0, ascent = 0;
        std::uint64_t lastUsed = 0;
    };

    explicit Renderer(RendererOptions options);
    Status Start();
    void UpdateMapping();
    bool EnsureFrame();
    // Pushes a pooled, cleared layer texture as the target; false when none could be made.
    bool OpenLayer();
    // Pops the layer target and gives back its texture and the area drawn on it.
    SDL_Rect CloseLayer(SDL_Texture*& texture);
    // Draws a closed layer's area onto the current target with one alpha.
    void Composite(SDL_Texture* layer, const SDL_Rect& area, float alpha);
    // Whether a canvas rectangle meets the current clip.
    bool Visible(const Rect& canvasRect) const;
    // Grows the current target's drawn area by a pixel rectangle (within the clip).
    void Touch(float x, float y, float w, float h);
    void ApplyClip();
    void SetTarget(SDL_Texture* target);

    void DrawRect(const DrawCommand& c);
    void DrawGradient(const DrawCommand& c);
    void DrawImage(const DrawCommand& c);
    void DrawText(const DrawCommand& c);
    void DrawCutOut(const DrawCommand& c);
    void PushClip(const Rect& rect);
    void PopClip();
    void BeginLayer();
    void EndLayer(float alpha);
    Rect FittedRect(const DrawCommand& c);
    void DrawTexture(SDL_Texture* texture, Rect canvasRect, Color tint, float fill,
                     FillMethod method);
    const RunTexture* Run(const TextRun& run, const std::string& family);
    void TrimRuns();
    bool ToPlatformEvent(const SDL_Event& e, PlatformEvent& out);
    Vec2 WindowToCanvas(float x, float y) const;

    RendererOptions _options;
    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    SDL_Surface* _softwareSurface = nullptr;
    bool _videoStarted = false;
    std::string _backend;
    int _width = 0, _height = 0;
    float _scale = 1, _offsetX = 0, _offsetY = 0;
    SDL_Texture* _frame = nullptr;
    struct Layer {
        SDL_Texture* texture = nullptr;
        SDL_Rect lastDirty{};  // what its last use drew, cleared before the next
    };
    struct Target {
        SDL_Texture* texture = nullptr;
        SDL_Rect dirty{};          // what has been drawn on it this frame
        bool passthrough = false;  // a layer that could not get a texture draws straight through
    };
    std::vector<Layer> _layers;    // pooled, one per nesting depth
    std::vector<Target> _targets;  // the target stack while a frame is drawn
    std::vector<ClipState> _clips;
    bool _customBlend = true;
    bool _reportedBlend = false;
    std::shared_ptr<TextLayout> _text;
    std::unique_ptr<ImageCache> _images;
    std::unordered_map<std::string, RunTexture> _runs;
    std::uint64_t _frameNumber = 0;
};

}  // namespace engine
