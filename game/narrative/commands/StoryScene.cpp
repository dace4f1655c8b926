/*
 * Fetches the interface through the current story controller on each call, so nothing is cached
 * between chapters.
 */
#include "game/narrative/commands/StoryScene.h"

#include "game/story/controller/StoryController.h"

namespace talebound {

StoryUIController* OpenStoryInterface() {
    StoryController* story = StoryController::Current();
    return story != nullptr ? story->UIController() : nullptr;
}

}  // namespace talebound
