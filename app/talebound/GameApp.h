#pragma once

#include <memory>

#include "app/talebound/AppOptions.h"

namespace talebound {

// Wires one run of the game: the engine and its services, the window or the headless renderer,
// the start scene, and then the frame loop or the script.
class GameApp {
public:
    explicit GameApp(AppOptions options);
    ~GameApp();

    // Returns the process exit code.
    int Run();

private:
    int RunHeadless();

    struct Parts;
    AppOptions _options;
    std::unique_ptr<Parts> _parts;
};

}  // namespace talebound
