/*
 * Fills a tile's widgets from a story and turns taps on its button into OnStoryClick carrying that
 * story; widgets that are not bound are skipped.
 */
#include "game/menu/StoryUIHandler.h"

#include "engine/core/Node.h"
#include "game/story/catalogue/StoryDataInfo.h"

namespace talebound {

void StoryUIHandler::Init(std::shared_ptr<StoryDataInfo> story) {
    _handledStory = std::move(story);
    if (storyImage) {
        storyImage->sprite = _handledStory->Image();
    }
    if (storyName) {
        storyName->SetText(_handledStory->StoryName());
    }
    if (newMarker) {
        newMarker->SetActive(_handledStory->IsNew());
    }
    if (clickButton) {
        _click = clickButton->OnClick.Subscribe([this] { OnStoryClick.Raise(_handledStory); });
    }
}

}  // namespace talebound
