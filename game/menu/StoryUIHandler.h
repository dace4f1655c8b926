#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace talebound {

class StoryDataInfo;

// A story's tile in the menu lists: its cover, its name and the "new" marker.
class StoryUIHandler final : public engine::Component {
public:
    engine::Handle<engine::ui::Image> storyImage;
    engine::Handle<engine::ui::Text> storyName;
    engine::Handle<engine::ui::Button> clickButton;
    engine::Handle<engine::Node> newMarker;

    void Init(std::shared_ptr<StoryDataInfo> story);

    const std::shared_ptr<StoryDataInfo>& HandledStory() const { return _handledStory; }
    engine::Event<const std::shared_ptr<StoryDataInfo>&> OnStoryClick;

private:
    std::shared_ptr<StoryDataInfo> _handledStory;
    engine::Subscription _click;
};

}  // namespace talebound
