#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetLoader.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"
#include "game/core/shell/LoadingProcess.h"

namespace Nivrel::Analytics {
class AdjustEventSender;
class AnalyticsTimerService;
}  // namespace Nivrel::Analytics

namespace talebound {

class DailyRewardController;
class FirebaseController;
class ItemCollection;
class MaxSDKController;
class NativeNotificationController;
class StoriesCollectList;
class StoryController;
class StoryDataInfo;
class StorySceneController;
class UIController;
struct ChapterAsset;

// The root of the running game. Created with the start scene, it lives for the whole run: it
// picks the catalogue's language, runs the loading sequence behind the logo screen, opens a story
// when the menu asks for one and brings the player back to the menu when the chapter ends.
class GameManager final : public engine::Component {
public:
    // Configured.
    std::string menuMusic;
    bool showDebug = false;
    engine::AssetReference storiesAssetEN;
    engine::AssetReference storiesAssetRU;
    engine::Handle<talebound::UIController> uIController;
    engine::Handle<talebound::FirebaseController> firebaseController;
    engine::Handle<MaxSDKController> maxSDKController;
    engine::Handle<NativeNotificationController> notificationController;
    engine::Handle<DailyRewardController> dailyRewardController;
    engine::Handle<Nivrel::Analytics::AnalyticsTimerService> analyticsTimer;
    engine::Handle<Nivrel::Analytics::AdjustEventSender> analyticsSender;
    std::vector<std::string> loadingPhrases{"Loading..."};
    float phraseChangeTime = 3.0f;

    // The one game manager, or nullptr.
    static GameManager* Inst();
    static bool IsFirstStart();
    static bool ShowDebug();
    // The open chapter's controller, or nullptr.
    static StoryController* Story();

    talebound::UIController* UIController() const { return uIController.Get(); }
    talebound::FirebaseController* FirebaseController() const { return firebaseController.Get(); }
    // The catalogue reference chosen at creation.
    const engine::AssetReference* StoriesAsset() const { return storiesAsset; }
    const std::shared_ptr<StoriesCollectList>& StoriesList() const { return _storiesList; }
    bool IsLoaded() const { return _isLoaded; }

    // Raised once, when loading has finished and the logo screen is hidden.
    engine::Event<> OnLoaded;

    void LoadStory(std::shared_ptr<StoryDataInfo> storyData);
    void SetStoryScene(StorySceneController& storySceneController);
    void StoryLoaded();
    void StoryComplete(bool successComplete);
    void ReturnToMainMenu();
    void CloseCurrentStory();

    // "{phrase}\n{percent}%": the phrase moves on once phraseChangeTime has passed.
    std::string GetLoadingText(float percent);

    engine::Routine LoadCoroutine(engine::Handle<engine::ui::Text> tb, FillSetter setFill);
    engine::Routine LoadStoryDataCoroutine(std::shared_ptr<StoryDataInfo> storyDataInfo,
                                           engine::Handle<engine::ui::Text> tb,
                                           std::function<void(bool)> onComplete);

    // Build index of the story scene.
    static constexpr int StorySceneIndex = 1;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ShufflePhrases();
    void PromoteStories(const std::vector<std::shared_ptr<StoryDataInfo>>& stories);
    void PlayMenuMusic();
    // Starts counting play time once the game has loaded, with the events it feeds.
    void StartAnalytics();
    void SetText(const engine::Handle<engine::ui::Text>& tb, const std::string& text);

    engine::AssetReference* storiesAsset = nullptr;
    std::shared_ptr<StoriesCollectList> _storiesList;
    std::shared_ptr<StoryDataInfo> _currentStoryData;
    std::shared_ptr<const ItemCollection> _storyItems;
    std::shared_ptr<const ChapterAsset> _storyPrefab;
    engine::Handle<StorySceneController> _storyScene;
    std::vector<std::string> _shuffledLoadingPhrasesList;
    int _lastPhraseIndex = 0;
    double _lastTimePhraseChanged = 0;
    bool _registered = false;
    bool _isLoaded = false;
    engine::Subscription _selectStorySubscription;
    engine::Subscription _completeStorySubscription;
    engine::Subscription _rewardedWatched;
    engine::Subscription _interstitialWatched;
};

}  // namespace talebound
