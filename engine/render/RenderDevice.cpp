/*
 * Brings up SDL video, a window and a renderer in stages, each stage falling back to the next,
 * simpler one. Open builds the device and runs Start, which starts the video subsystem, tries
 * StartWindow, and goes to StartSurface when there is still no renderer. The null state of the
 * window, renderer and surface pointers, with the flag for started video, records how far start-up
 * got. Later steps and the destructor rely on that record, so a start that stops halfway is still
 * released correctly.
 */
#include "engine/render/RenderDevice.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr const char* kNoDisplayHelp =
    "Run it on a desktop (DISPLAY or WAYLAND_DISPLAY set), under a virtual display "
    "(xvfb-run -a talebound ...), or with --headless to draw without a window";

// Whether the video driver SDL chose shows windows to a person. Without a display SDL falls back
// to drivers that draw nowhere; a window there would run unseen for ever. Naming such a driver in
// SDL_VIDEODRIVER asks for it on purpose.
bool ShowsWindows() {
    // SDL returns null here when no video driver is running, which counts as showing nothing.
    const char* current = SDL_GetCurrentVideoDriver();
    if (current == nullptr)
        return false;
    std::string_view driver(current);
    if (driver != "offscreen" && driver != "dummy" && driver != "evdev")
        return true;
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    // A substring search, so a comma-separated list counts as well: with the driver "dummy", a
    // value of "x11,dummy" gives true, while an unset variable gives false.
    return asked != nullptr && std::string_view(asked).find(driver) != std::string_view::npos;
}

}  // namespace

Result<std::unique_ptr<RenderDevice>> RenderDevice::Open(const RendererOptions& options) {
    // The device is owned before Start runs, so when Start fails the destructor releases whatever
    // had already been brought up. Sizes of zero or below are raised to 1 before any window or
    // surface is made.
    std::unique_ptr<RenderDevice> device(new RenderDevice());
    if (auto status =
            device->Start(options, std::max(options.width, 1), std::max(options.height, 1));
        !status) {
        return Error{status.Message()};
    }
    return device;
}

Status RenderDevice::Start(const RendererOptions& options, int width, int height) {
    bool headless = options.mode == RenderMode::Headless;
    if (headless) {
        // Must be chosen before the video subsystem starts; a running one keeps its driver.
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        }
    }
    // Only headless drawing with forceSoftware does without the video subsystem altogether.
    // Headless drawing without it still needs a window, because its OpenGL context belongs to one.
    bool wantWindow = !headless || !options.forceSoftware;
    if (wantWindow) {
        int started = SDL_InitSubSystem(SDL_INIT_VIDEO);
        // The driver choice is only read at start-up; a later window must not inherit it.
        if (headless)
            SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        if (started != 0) {
            if (!headless) {
                return Error{fmt::format("No video: {}. {}", SDL_GetError(), kNoDisplayHelp)};
            }
            // Headless start-up goes on from here with _videoStarted still false, which skips
            // StartWindow and leads to the plain surface.
            Log::Warning(fmt::format("Offscreen video did not start ({}); drawing in software",
                                     SDL_GetError()));
        } else {
            _videoStarted = true;
            if (!headless && !ShowsWindows()) {
                // The name is copied before the subsystem is quit, since SDL may have no current
                // driver to name afterwards. Clearing _videoStarted keeps the destructor from
                // quitting a second time; SDL counts these calls.
                std::string driver = SDL_GetCurrentVideoDriver();
                SDL_QuitSubSystem(SDL_INIT_VIDEO);
                _videoStarted = false;
                return Error{
                    fmt::format("No display to open the window on (SDL found only its "
                                "\"{}\" video driver). {}",
                                driver, kNoDisplayHelp)};
            }
        }
    }
    if (_videoStarted && !options.forceSoftware) {
        if (auto status = StartWindow(options, width, height); !status)
            return status;
    }
    // Reached without a renderer when video is not running, when forceSoftware skipped the window,
    // or when StartWindow gave up on OpenGL in headless mode.
    if (_renderer == nullptr) {
        if (auto status = StartSurface(width, height); !status)
            return status;
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(_renderer, &info) != 0)
        info.name = nullptr;  // reported as unknown below
    _backend = info.name != nullptr ? info.name : "unknown";
    if (_window != nullptr && !headless) {
        SDL_SetWindowMinimumSize(_window, 180, 320);
    }
    // Start from the requested size, because OutputSize leaves both values alone when there is no
    // window.
    int w = width, h = height;
    OutputSize(w, h);
    const char* video = _videoStarted ? SDL_GetCurrentVideoDriver() : nullptr;
    Log::Info(fmt::format("Renderer: {} {} on {} ({}x{})", headless ? "headless" : "window",
                          _backend, video != nullptr && _window != nullptr ? video : "a surface", w,
                          h));
    return {};
}

Status RenderDevice::StartWindow(const RendererOptions& options, int width, int height) {
    bool headless = options.mode == RenderMode::Headless;
    // With high-DPI allowed, the drawable area can hold more pixels than width by height, so the
    // real size has to be asked for through OutputSize.
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (headless) {
        flags |= SDL_WINDOW_OPENGL;
    } else {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    // SDL reads this hint when it creates a renderer. It is reset after the attempt, whether that
    // worked or not, so that renderers created later choose their driver freely.
    if (headless)
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    _window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (_window != nullptr) {
        _renderer =
            SDL_CreateRenderer(_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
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
        // The message is copied first because destroying the window may overwrite SDL's error
        // text.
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
    // Success does not promise a renderer: after a headless failure both pointers are null, and
    // Start takes that as the sign to call StartSurface.
    return {};
}

// The software renderer draws into the surface without owning it, so the surface must outlive the
// renderer. If the renderer fails, the surface stays in its member for the destructor to free.
Status RenderDevice::StartSurface(int width, int height) {
    _softwareSurface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (_softwareSurface == nullptr) {
        return Error{fmt::format("No surface to draw on: {}", SDL_GetError())};
    }
    _renderer = SDL_CreateSoftwareRenderer(_softwareSurface);
    if (_renderer == nullptr) {
        return Error{fmt::format("No software renderer: {}", SDL_GetError())};
    }
    return {};
}

void RenderDevice::OutputSize(int& width, int& height) const {
    if (_window != nullptr) {
        SDL_GetRendererOutputSize(_renderer, &width, &height);
    }
}

// Released in reverse order of dependence: the renderer before the window or surface it draws to,
// and the video subsystem last.
RenderDevice::~RenderDevice() {
    if (_renderer != nullptr)
        SDL_DestroyRenderer(_renderer);
    if (_window != nullptr)
        SDL_DestroyWindow(_window);
    if (_softwareSurface != nullptr)
        SDL_FreeSurface(_softwareSurface);
    if (_videoStarted)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace engine
