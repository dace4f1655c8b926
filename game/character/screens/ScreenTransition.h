#pragma once

#include <functional>

namespace engine {
class Engine;
}

namespace talebound {

// Runs `cutAction` behind the game's full-screen transition, `cutDelay` seconds after the screen
// is covered; at once when the game has no transition (a test, the authoring tool) or one is
// already running, so the action always runs.
void RunBehindTransition(engine::Engine& engine, double cutDelay, std::function<void()> cutAction);

}  // namespace talebound
