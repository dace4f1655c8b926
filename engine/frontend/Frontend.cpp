#include "engine/frontend/Frontend.h"

#include <dlfcn.h>
#include <link.h>

#include <fmt/format.h>

#include "engine/audio/AudioPlayer.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RenderTextMeasurer.h"
#include "engine/ui/UiSystem.h"

namespace engine {
namespace {

// Keeps the libraries loaded so far (the GL driver among them) for the rest of the process. The
// driver is otherwise unloaded when the window closes, which strands what it still holds and
// makes the leak checker of the sanitizer builds report it under no name.
void PinLoadedLibraries() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
}

}  // namespace

Result<std::unique_ptr<Frontend>> Frontend::Install(Engine& engine,
                                                    const FrontendOptions& options) {
    RendererOptions renderOptions;
    renderOptions.mode = options.headless ? RenderMode::Headless : RenderMode::Window;
    renderOptions.width = options.width;
    renderOptions.height = options.height;
    renderOptions.contentRoot = options.contentDir;
    auto renderer = Renderer::Create(renderOptions);
    if (!renderer.Ok()) {
        return Error{renderer.Message()};
    }
    PinLoadedLibraries();
    Log::Info(fmt::format("drawing with SDL's {} renderer at {}x{}{}",
                          renderer.Value()->BackendName(), options.width, options.height,
                          options.headless ? ", headless" : ""));
    return std::unique_ptr<Frontend>(new Frontend(engine, std::move(renderer.Value())));
}

Frontend::Frontend(Engine& engine, std::unique_ptr<Renderer> renderer)
    : _engine(engine), _engineAlive(engine.Alive()), _renderer(std::move(renderer)) {
    // Music and voice-overs; without a sound device the player runs on SDL's dummy driver.
    auto audio = AudioPlayer::Create(engine.ContentDir());
    if (audio.Ok()) {
        AudioPlayer& player = engine.Provide<AudioPlayer>(std::move(audio.Value()));
        player.AttachTo(engine);
    } else {
        Log::Error(fmt::format("no sound: {}", audio.Message()));
    }
    ui::UseTextLayout(engine, _renderer->SharedText());
    auto& ui = ui::UiSystem::Install(engine);
    Renderer* r = _renderer.get();
    _hooks.push_back(engine.AddFrameHook(FramePhase::Input, [&engine, &ui, r] {
        r->PollEvents([&](const PlatformEvent& event) {
            if (event.type == PlatformEvent::Type::Quit) {
                engine.Quit();
            } else if (event.type == PlatformEvent::Type::Resized) {
                r->Resize(static_cast<int>(event.position.x), static_cast<int>(event.position.y));
            } else {
                ui.Dispatch(event);
            }
        });
    }));
    // Registered after the UI's own draw hook, so the frame is complete when it is drawn.
    _hooks.push_back(engine.AddFrameHook(FramePhase::Draw, [&ui, r] {
        r->Draw(ui.Frame());
        r->Present();
    }));
}

Frontend::~Frontend() {
    // The engine may already be gone; its hooks went with it.
    if (!_engineAlive.expired()) {
        for (int id : _hooks) {
            _engine.RemoveFrameHook(id);
        }
    }
}

Status Frontend::Screenshot(const std::filesystem::path& file) {
    return _renderer->Screenshot(file);
}

}  // namespace engine
