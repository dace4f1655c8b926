#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Result.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace engine {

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

// The SDL window (when there is one) and renderer, brought up with fallbacks: a window falls back
// to SDL's software renderer when no accelerated one starts; headless drawing uses the offscreen
// video driver with OpenGL, else a software renderer on a plain surface. Releases all of it, and
// the video subsystem it started, when destroyed.
class RenderDevice {
public:
    static Result<std::unique_ptr<RenderDevice>> Open(const RendererOptions& options);
    ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    SDL_Window* Window() const { return _window; }
    SDL_Renderer* Sdl() const { return _renderer; }
    // SDL's name of the renderer: "opengl", "opengles2", "software"...
    const std::string& BackendName() const { return _backend; }
    // Custom blend modes (what layers and cut-outs compose with); the software renderer lacks them.
    bool HasCustomBlend() const { return _backend != "software"; }
    // Sets the output size in pixels to the window's drawable size; leaves it without a window
    // (offscreen frames are as large as the renderer asks).
    void OutputSize(int& width, int& height) const;

private:
    RenderDevice() = default;
    Status Start(const RendererOptions& options, int width, int height);
    // The accelerated renderer for a window (or an offscreen OpenGL one); leaves nothing behind
    // when it fails headless.
    Status StartWindow(const RendererOptions& options, int width, int height);
    Status StartSurface(int width, int height);

    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    SDL_Surface* _softwareSurface = nullptr;
    bool _videoStarted = false;
    std::string _backend;
};

}  // namespace engine
