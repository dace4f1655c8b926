#pragma once

namespace engine {

class Engine;
class TweenManager;

// The engine's tween manager: made on first use and from then on stepped once per frame, in the
// engine's tween phase, with the frame's game-time and unscaled deltas. It lives as long as the
// engine.
TweenManager& TweensOf(Engine& engine);

// The running engine's tween manager (Engine::Current()).
TweenManager& CurrentTweens();

}  // namespace engine
