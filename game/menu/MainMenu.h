#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/menu/StoryUIHandler.h"
#include "game/story/catalogue/StoryGroup.h"

namespace talebound {

class AddRewardPopup;
class FeaturedStoryItem;
class FirebaseController;
class WatchAd;
class StoryPreViewPage;
class StoryDataInfo;

// One list of the menu and the group of stories it shows. `section` (optional) is the block that
// holds the list and its heading; it is hidden when the group has no story.
struct ScrollWithGroup {
    StoryGroup storyGroup = StoryGroup::Ongoing;
    engine::Handle<engine::ui::ScrollRect> scrollRect;
    engine::Handle<engine::Node> section;
};

// The home screen: one horizontally scrolling list of story tiles per story group. A tile opens
// the story's preview page; starting the story there raises OnSelectStory.
class MainMenu final : public engine::Component {
public:
    engine::Handle<StoryPreViewPage> storyPreviewPage;
    // The tile prefab, a path under the content root.
    std::string storyUIHandlerPrefab = "ui/menu/StoryTile.json";
    std::vector<ScrollWithGroup> scrolls;
    // Prefabs give the lists' references apart from their groups; Init pairs them up by position.
    std::vector<engine::Handle<engine::ui::ScrollRect>> scrollRectRefs;
    std::vector<engine::Handle<engine::Node>> scrollSectionRefs;
    engine::Handle<talebound::WatchAd> watchAd;
    engine::Handle<AddRewardPopup> addRewardPopup;
    // The rewarded-advert button: available, or counting down its cooldown after a run of rewards.
    engine::Handle<engine::ui::Button> adButton;
    engine::Handle<engine::Node> baseTimer;
    engine::Handle<engine::Node> adsText;
    engine::Handle<engine::ui::Text> timerText;
    // The featured carousel's two cards and the display names of their stories per language.
    engine::Handle<FeaturedStoryItem> firstFeaturedItem;
    engine::Handle<FeaturedStoryItem> secondFeaturedItem;
    // Optional: the carousel's block, hidden while neither featured story is found.
    engine::Handle<engine::Node> featuredSection;
    std::string firstFeaturedNameEN = "The Night Archive";
    std::string firstFeaturedNameRU = "Ночной архив";
    std::string secondFeaturedNameEN = "The Summer Contract";
    std::string secondFeaturedNameRU = "Летний контракт";
    // Opens the bonus calendar (the screen controller binds it).
    engine::Handle<engine::ui::Button> bonusButton;
    int adsCooldown = 180;
    int adsReward = 2;
    int maxRewardsInaRow = 3;
    static constexpr const char* _adsRewardsInaRow = "rewardsInARow";
    static constexpr const char* _adsRewardSaveKey = "lastRewardTime";
    // Schedules the reminder that adverts can be watched again (title, body, UTC fire time).
    std::function<void(const std::string&, const std::string&, long long)> sendReminder;
    // Draws the debug grant buttons.
    bool showDebug = false;

    engine::Event<const std::shared_ptr<StoryDataInfo>&> OnSelectStory;

    void Init(const std::vector<std::shared_ptr<StoryDataInfo>>& stories,
              FirebaseController& firebaseController);
    // Hides the preview page at once and scrolls every list back to its start.
    void UpdateWindow();
    // Opens the preview page of the story played last, if any.
    void ShowLastStory();
    void ShowStoryInfo(const std::shared_ptr<StoryDataInfo>& story);
    // Remembers the story as the last one and raises OnSelectStory.
    void PlayStory(const std::shared_ptr<StoryDataInfo>& story);
    void SelectStory(const std::shared_ptr<StoryDataInfo>& story);
    void ADS_Click();
    void StartTimer(int duration);
    void SetADSTimer(bool enableTimer);
    bool TimerRunning() const { return _timerRunning; }
    int TimerRemainingSeconds() const;

    const std::vector<engine::Handle<StoryUIHandler>>& StoryHandlers() const {
        return _storyHandlers;
    }
    const std::shared_ptr<StoryDataInfo>& LastStoryInfo() const { return _lastStoryInfo; }
    const std::shared_ptr<StoryDataInfo>& FirstFeatured() const { return _firstFeatured; }
    const std::shared_ptr<StoryDataInfo>& SecondFeatured() const { return _secondFeatured; }
    // Finds the two featured stories by their names in the current language, else the other one.
    void ResolveFeatured();
    // Lets the TestAddDiamonds widgets under the menu pay, only when the debug buttons are on.
    void BindDebugDiamonds();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void RestoreCooldown();
    void PayAdvertReward();
    std::shared_ptr<StoryDataInfo> FindFeatured(const std::string& en, const std::string& ru) const;

    bool _timerRunning = false;
    long long _timerStart = 0;
    int _timerDuration = 0;
    engine::Subscription _adButtonClick;
    std::vector<engine::Handle<StoryUIHandler>> _storyHandlers;
    std::vector<engine::Subscription> _tileClicks;
    engine::Subscription _previewSelect;
    std::shared_ptr<StoryDataInfo> _lastStoryInfo;
    std::vector<std::shared_ptr<StoryDataInfo>> _storiesCache;
    std::shared_ptr<StoryDataInfo> _firstFeatured;
    std::shared_ptr<StoryDataInfo> _secondFeatured;
    bool _featuredHandlersBound = false;
    std::vector<engine::Subscription> _featuredClicks;
    engine::Subscription _languageSubscription;
    FirebaseController* _firebaseController = nullptr;
};

}  // namespace talebound
