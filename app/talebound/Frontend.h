#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/render/DrawList.h"
#include "engine/render/PlatformEvent.h"

namespace talebound {

// What the game shows itself on: a window, or the same drawing with no display.
class Frontend {
public:
    virtual ~Frontend() = default;
    virtual void PollEvents(const std::function<void(const engine::PlatformEvent&)>& handle) = 0;
    virtual void Draw(const engine::DrawList& frame) = 0;
    virtual bool Screenshot(const std::filesystem::path& file, std::string& error) = 0;
};

struct FrontendOptions {
    bool headless = false;
    int width = 540;
    int height = 960;
    std::filesystem::path contentDir;
};

// A window (or an offscreen surface when headless); nullptr with the reason in `error`.
std::unique_ptr<Frontend> CreateFrontend(const FrontendOptions& options, std::string& error);

}  // namespace talebound
