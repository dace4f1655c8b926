/*
 * Fills one carousel card with a story and forwards presses of its read button as EventReadClicked
 * while the component is enabled; OnDisable drops the subscription that OnEnable made.
 */
#include "game/menu/FeaturedStoryItem.h"

#include "game/story/catalogue/StoryDataInfo.h"

namespace talebound {

void FeaturedStoryItem::OnEnable() {
    if (readButton) {
        _readClick = readButton->OnClick.Subscribe([this] { EventReadClicked.Raise(); });
    }
}

void FeaturedStoryItem::OnDisable() {
    _readClick.Reset();
}

void FeaturedStoryItem::Show(const std::shared_ptr<StoryDataInfo>& story) {
    if (!story) {
        return;
    }
    if (header) {
        header->sprite = story->Header();
    }
    if (title) {
        title->SetText(story->StoryName());
    }
}

}  // namespace talebound
