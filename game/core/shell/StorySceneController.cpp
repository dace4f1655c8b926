/*
 * Puts a loaded chapter into the story scene. On waking, the component hands itself to the game
 * manager; LoadStory then builds the chapter under the base node, keeps a handle to its controller
 * and initialises it, and Clear destroys the whole node.
 */
#include "game/core/shell/StorySceneController.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "game/core/shell/GameManager.h"
#include "game/story/catalogue/ChapterAsset.h"
#include "game/story/catalogue/StoryDataInfo.h"
#include "game/story/controller/StoryController.h"

namespace talebound {

void StorySceneController::Awake() {
    if (auto* manager = GameManager::Inst()) {
        manager->SetStoryScene(*this);
    }
}

bool StorySceneController::LoadStory(StoryDataInfo& storyDataInfo,
                                     std::shared_ptr<const ItemCollection> items,
                                     const ChapterAsset& storyPrefab,
                                     std::function<void()> onComplete) {
    engine::Node* base = baseStory ? baseStory.Get() : &GetNode();
    // The base stays inactive while the chapter is built and is switched on again before Init. The
    // failure path switches it on too, so a failed build does not leave it hidden.
    base->SetActive(false);
    auto created = CreateStoryObject(*base, storyPrefab.text, storyPrefab.address);
    if (!created.Ok()) {
        engine::Log::Error("[StoryScene]: " + created.Message());
        base->SetActive(true);
        return false;
    }
    StoryController* story = created.Value();
    _story = story;
    base->SetActive(true);
    story->Init(*storyDataInfo.GetStoryDataHandler(), std::move(items), std::move(onComplete),
                storyDataInfo.EndScreenBackground());
    return true;
}

void StorySceneController::Clear() {
    GetEngine().Destroy(GetNode());
}

}  // namespace talebound
