#include "game/story/controller/StorySession.h"

#include <memory>

#include "engine/core/Engine.h"
#include "game/story/controller/StoryController.h"

namespace talebound {

StorySession& StorySession::Of(engine::Engine& engine) {
    if (auto* session = engine.Find<StorySession>()) {
        return *session;
    }
    return engine.Provide<StorySession>(std::make_unique<StorySession>());
}

StorySession& StorySession::Current() {
    return Of(engine::Engine::Current());
}

}  // namespace talebound
