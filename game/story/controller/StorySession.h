#pragma once

#include "engine/core/Object.h"

namespace engine {
class Engine;
}

namespace talebound {

class IntegerHandler;
class StoryController;

// What the open chapter shares with the rest of the game, one per engine: the controller of the
// open chapter, whether it has finished loading, and what the shell hands the chapter before it
// opens one: the player's diamonds (the database controller's DiamondHandler), the debug switch
// (the game manager's ShowDebug) and the advert banner's height (0 without a banner).
struct StorySession {
    engine::Handle<StoryController> story;
    bool isLoaded = false;
    IntegerHandler* diamondHandler = nullptr;
    bool showDebug = false;
    float bannerHeight = 0;

    // The engine's session, made on first use.
    static StorySession& Of(engine::Engine& engine);
    // The running engine's session.
    static StorySession& Current();
};

}  // namespace talebound
