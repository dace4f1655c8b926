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

// A card of the menu's featured carousel: the story's header art and title, and a "read"
// button that raises EventReadClicked.
class FeaturedStoryItem final : public engine::Component {
public:
    engine::Handle<engine::ui::Button> readButton;
    // Optional: filled from the featured story.
    engine::Handle<engine::ui::Image> header;
    engine::Handle<engine::ui::Text> title;

    engine::Event<> EventReadClicked;

    // Shows the story, or leaves the card as it is for none.
    void Show(const std::shared_ptr<StoryDataInfo>& story);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Subscription _readClick;
};

}  // namespace talebound
