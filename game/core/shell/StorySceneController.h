#pragma once

#include <functional>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace talebound {

class ItemCollection;
class StoryController;
class StoryDataInfo;
struct ChapterAsset;

// The story scene's anchor: the chapter object of the open story is created under baseStory.
// On creation it hands itself to the game manager, which gives it the prepared story.
class StorySceneController final : public engine::Component {
public:
    engine::Handle<engine::Node> baseStory;

    StoryController* Story() const { return _story.Get(); }

    // Builds the chapter's object from the loaded chapter under baseStory and initialises its
    // controller; false (logged, Story empty) when the chapter cannot be built.
    bool LoadStory(StoryDataInfo& storyDataInfo, std::shared_ptr<const ItemCollection> items,
                   const ChapterAsset& storyPrefab, std::function<void()> onComplete);
    // Destroys its own object and the chapter with it.
    void Clear();

protected:
    void Awake() override;

private:
    engine::Handle<StoryController> _story;
};

}  // namespace talebound
