#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Result.h"

namespace engine {

// The services every run of the game has, provided to the engine and hooked into its frame:
// the preference store in the data directory, the asset loader over the content root, and the
// tween manager stepped in the frame's tween phase. Tests call it too, so that game code finds the
// same services in a test as in the game.
Status InstallStandardServices(Engine& engine);

}  // namespace engine
