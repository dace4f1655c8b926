#pragma once

#include <functional>

#include "engine/core/Clock.h"
#include "engine/driver/ScriptDriver.h"

namespace engine {

class Engine;
namespace ui {
class UiSystem;
}

// Drives the real game: frames on the engine's virtual clock, taps and keys through the UI's
// input routing, the accessibility tree as what is on screen, screenshots from the renderer.
class UiDriverTarget final : public DriverTarget {
public:
    using ScreenshotFn = std::function<bool(const std::filesystem::path&, std::string&)>;
    using FrameFn = std::function<void()>;

    // `frame` runs one frame of 1/30 s; `moveUtc` shifts the wall clock.
    UiDriverTarget(Engine& engine, ui::UiSystem& ui, FrameFn frame,
                   std::function<void(Ticks)> moveUtc, ScreenshotFn screenshot);

    void AdvanceFrame() override { _frame(); }
    std::vector<DriverElement> Elements() override;
    bool Tap(const DriverElement& element, std::string& error) override;
    void Type(const std::string& text) override;
    void Key(const std::string& name) override;
    bool Screenshot(const std::filesystem::path& file, std::string& error) override;
    void MoveUtcClock(Ticks delta) override { _moveUtc(delta); }
    bool QuitRequested() override;

private:
    Engine& _engine;
    ui::UiSystem& _ui;
    FrameFn _frame;
    std::function<void(Ticks)> _moveUtc;
    ScreenshotFn _screenshot;
};

}  // namespace engine
