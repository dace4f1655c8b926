#pragma once

#include <random>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/shell/LoadingProcess.h"

namespace talebound {

// The logo screen with its progress bar: driven by a loading routine at start-up, or running its
// own made-up progress while the game returns from a story.
class LogoLoad final : public engine::Component {
public:
    engine::Handle<engine::ui::Image> baseFilling;
    engine::Handle<engine::ui::Image> fill;
    engine::Handle<engine::ui::Text> loading;

    // `fill` shows progress, `baseFilling` the rest.
    void SetFill(float progress);
    // Stops the screen's routines and shows (with the stand-alone progress) or hides it.
    void StartScreen(bool show);
    // Stops the screen's routines, shows it with an empty bar and runs `process` on it.
    void StartScreen(const LogoProcess& process);

    bool IsShown() const;
    // The stand-alone progress draws its steps from this generator.
    std::mt19937& Random() { return _random; }

private:
    void ShowEmpty();
    engine::Routine StandAloneProgress();

    std::mt19937 _random{std::random_device{}()};
};

}  // namespace talebound
