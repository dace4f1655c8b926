/*
 * Looks up the session stored in an engine, either a given one or the one currently running.
 */
#include "game/story/controller/StorySession.h"

#include <memory>

#include "engine/core/Engine.h"
#include "game/story/controller/StoryController.h"

namespace talebound {

StorySession& StorySession::Of(engine::Engine& engine) {
    return engine.Get<StorySession>();
}

StorySession& StorySession::Current() {
    return Of(engine::Engine::Current());
}

}  // namespace talebound
