#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Result.h"
#include "engine/render/DrawList.h"
#include "engine/render/PlatformEvent.h"

namespace engine {

class Engine;
class Renderer;

struct FrontendOptions {
    bool headless = false;
    int width = 540;
    int height = 960;
    std::filesystem::path contentDir;
};

// What the game shows itself on: a window, or the same drawing with no display. Installing it
// hooks the engine's frame: platform events go to the UI in the input phase, and the UI's frame
// is drawn and presented in the draw phase. Texts are then measured with the fonts they are drawn
// with.
class Frontend {
public:
    static Result<std::unique_ptr<Frontend>> Install(Engine& engine,
                                                     const FrontendOptions& options);
    ~Frontend();
    Frontend(const Frontend&) = delete;
    Frontend& operator=(const Frontend&) = delete;

    Status Screenshot(const std::filesystem::path& file);
    Renderer& GetRenderer() { return *_renderer; }

private:
    Frontend(Engine& engine, std::unique_ptr<Renderer> renderer);

    Engine& _engine;
    std::weak_ptr<const void> _engineAlive;
    std::unique_ptr<Renderer> _renderer;
    std::vector<int> _hooks;
};

}  // namespace engine
