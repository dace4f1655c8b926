#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Result.h"
#include "engine/core/Routine.h"
#include "engine/flow/Flowchart.h"
#include "game/character/model/ISelectableInfo.h"
#include "game/character/model/ItemCollection.h"
#include "game/data/progress/StoryData.h"
#include "game/narrative/choices/ChapterPort.h"

namespace engine::flow {
class SaveManager;
}

namespace talebound {

class StoryDataHandler;
class StoryStage;
class StoryUIController;

// The controller of the open chapter. Init binds the chapter to its story's progress store, item
// collection, interface and the runtime's save manager; it restores the chapter's latest save
// point, or carries the previous series' variables into a series that starts fresh, and reports
// "loaded" exactly once. While the chapter runs it keeps the chapter's bookkeeping (available and
// selected items, bought choices) and writes every save point passed to the local history. When
// the chapter ends it saves what travels to the next series, tells the game, and stashes the
// save history.
//
// A restored save point does not reload the scene: the runtime resumes the chapter in place and
// this controller receives the save-point-loaded signal itself.
class StoryController : public engine::Component, public ChapterBookkeeping {
public:
    // Configured.
    engine::Handle<StoryStage> storyStage;
    engine::Handle<engine::flow::Flowchart> flowchart;
    engine::Handle<StoryUIController> uIController;

    StoryStage* GetStoryStage() const { return storyStage.Get(); }
    StoryUIController* UIController() const { return uIController.Get(); }
    engine::flow::Flowchart* Flowchart() const { return flowchart.Get(); }
    const ItemCollection* Items() const { return _items.get(); }
    StoryDataHandler* DataHandler() const { return _storyDataHandler; }

    // True when this chapter was restored from a save point.
    bool IsLoadedFromData = false;
    // False from an Init until that controller has finished loading.
    static bool IsLoaded();
    // The controller of the open chapter, or nullptr.
    static StoryController* Current();

    // True when the chapter was finished, false when the player left it.
    engine::Event<bool> OnCompleteStory;

    void Init(StoryDataHandler& storyDataHandler, std::shared_ptr<const ItemCollection> items,
              std::function<void()> onComplete, const std::string& endScreenBacground);
    void StoryLoaded(bool loadedLastPoint);
    engine::Routine LoadCoroutine(std::function<void()> onComplete);

    void SetItems(const std::vector<const ISelectableInfo*>& items) override;
    bool HasAwailableItem(const ISelectableInfo& item) const override;
    bool HasAwailableItem(const std::string& itemID) const;
    void SetAwailableItems(const std::vector<const ISelectableInfo*>& items);
    void SetAwailableItems(const std::vector<std::string>& items);
    // The collection's entries that are available now, skins first, then hair, dress, makeup.
    std::vector<const ISelectableInfo*> GetAwailableItems() const override;
    bool HasMenuID(const std::string& menuID) const override;
    void AddMenuID(const std::string& menuID) override;
    MainCharacterController* StageHeroine() const override;
    std::vector<StoryData> GetSeriesVariables() const;
    void SetVariable(const StoryData& data);

    void CompleteStory();
    void ExitStory();
    void Save();
    void Stash();

    virtual void OnSavePointLoaded(const std::string& savePointKey);
    virtual void OnSavePointAdded(const std::string& savePointKey,
                                  const std::string& savePointDescription);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    StoryDataHandler* _storyDataHandler = nullptr;
    std::shared_ptr<const ItemCollection> _items;
    engine::flow::SaveManager* _saveManager = nullptr;
    std::string _saveKey;
    bool _loadedLastPoint = false;
    bool _loadingCompleted = false;
    engine::Subscription _savePointLoaded;
    engine::Subscription _savePointAdded;
    engine::Subscription _mainMenu;
    engine::Subscription _endScreenComplete;
};

// Builds a chapter's object under `parent` from the story scene's prefab, with the chapter (its
// text, under its address) loaded into the object's flowchart. A chapter that does not load is an
// error naming the address.
engine::Result<StoryController*> CreateStoryObject(engine::Node& parent,
                                                   std::string_view chapterText,
                                                   std::string_view chapterAddress);

// The prefab every chapter's object is built from.
inline constexpr std::string_view StoryObjectPrefab = "ui/story/StoryObject.json";

}  // namespace talebound
