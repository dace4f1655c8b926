/*
 * Starts the game and moves the player between the main menu and a story chapter. Awake claims the
 * single instance, picks the story list by language and shows the logo, whose load routine fetches
 * the catalogue, wires the menu and waits for the account and its data. A chosen story is loaded
 * behind a transition, its items and prefab are left in members, and SetStoryScene hands them to
 * the scene's controller. A finished chapter or a failed load leads to ReturnToMainMenu. The steps
 * meet through callbacks and shared members, so their order matters.
 */
#include "game/core/shell/GameManager.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/flow/MusicPlayer.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/tween/TweenManager.h"
#include "game/analytics/AdjustEventSender.h"
#include "game/analytics/AnalyticsTimerService.h"
#include "game/analytics/NativeNotificationController.h"
#include "game/core/Extensions.h"
#include "game/core/shell/StorySceneController.h"
#include "game/core/shell/UIController.h"
#include "game/data/FirebaseController.h"
#include "game/menu/ClampRewardPopup.h"
#include "game/menu/MainMenu.h"
#include "game/monetization/MaxSDKController.h"
#include "game/rewards/DailyRewardController.h"
#include "game/story/catalogue/StoriesCollectList.h"
#include "game/story/catalogue/StoryDataInfo.h"
#include "game/story/controller/StoryController.h"
#include "game/story/controller/StorySession.h"
#include "game/ui/localization/UILocalizationFormat.h"
#include "game/ui/localization/UILocalizationManager.h"
#include "services/ads/HouseAds.h"

namespace talebound {

namespace {

// Set in Awake by the first manager and cleared when that one is destroyed; the static accessors
// have to allow for null before and after.
GameManager* gInstance = nullptr;
// Holds the answer for the whole run, although Awake resets the stored flag straight away.
bool gIsFirstStart = false;

// The pause between two looks at a running load, and so also the rate at which progress text is
// refreshed.
constexpr double PollSeconds = 0.1;

// The fallback is used only when there is no localisation manager; with one, its answer is
// returned as it is.
std::string LocalizedOr(std::string_view key, std::string_view fallback) {
    auto* localization = UILocalizationManager::Instance();
    return localization != nullptr ? localization->Get(key) : std::string(fallback);
}

}  // namespace

GameManager* GameManager::Inst() {
    return gInstance;
}

bool GameManager::IsFirstStart() {
    return gIsFirstStart;
}

bool GameManager::ShowDebug() {
    return gInstance != nullptr && gInstance->showDebug;
}

// Null also means that no chapter is open; PromoteStories and CloseCurrentStory rely on that.
StoryController* GameManager::Story() {
    if (gInstance == nullptr || !gInstance->_storyScene) {
        return nullptr;
    }
    return gInstance->_storyScene->Story();
}

void GameManager::Awake() {
    // A second manager removes its own node and leaves before it touches the preferences or the
    // shared session.
    if (gInstance != nullptr && gInstance != this) {
        GetEngine().Destroy(GetNode());
        return;
    }
    gInstance = this;
    _registered = true;

    auto& engine = GetEngine();
    auto* prefs = engine.Find<engine::PreferenceStore>();
    std::string language = prefs != nullptr ? prefs->GetString("language_code", "EN") : "EN";
    // Only the exact value RU picks the Russian list; any other value, or a missing store, picks
    // the English one.
    storiesAsset = language == "RU" ? &storiesAssetRU : &storiesAssetEN;

    // A desktop window has no screen sleep to keep off; the frame rate is the engine's.
    engine.SetTargetFrameRate(30);

    // LoadStory ends in a scene load, and the manager has to live through it to carry the chosen
    // story into the new scene.
    if (GetNode().Parent() == nullptr) {
        GetNode().SetSurvivesSceneLoad(true);
    }
    if (uIController) {
        uIController->GetNode().SetActive(true);
        // The load routine may begin before the services below are set up. It reads their
        // controllers only after its half-second wait, by which time Awake has finished.
        uIController->ShowLogo([this](engine::Handle<engine::ui::Text> tb, FillSetter setFill) {
            return LoadCoroutine(std::move(tb), std::move(setFill));
        });
    } else {
        engine::Log::Error("[GameManager]: no screen controller is configured; nothing loads");
    }

    // A missing value reads as 1, so a run with nothing stored counts as the first. Without a
    // store, every run does.
    int firstStart = prefs != nullptr ? prefs->GetInt("IsFirstStart", 1) : 1;
    gIsFirstStart = firstStart == 1;
    if (gIsFirstStart && prefs != nullptr) {
        (void)prefs->SetInt("IsFirstStart", 0);  // a failed write is logged by the store
    }

    if (firebaseController) {
        firebaseController->Init();
        // What the chapters take from the shell: the player's diamonds and the debug switch.
        auto& session = StorySession::Of(engine);
        // Taken after Init. The session keeps a plain pointer into the database object, so it is
        // valid only as long as that object lives.
        session.diamondHandler = &firebaseController->DataBase->DiamondHandler();
        session.showDebug = showDebug;
    } else {
        engine::Log::Error("[GameManager]: no FirebaseController is configured");
    }
    if (maxSDKController) {
        // Set before Init, so that Init already sees the switch.
        maxSDKController->showDebug = showDebug;
        maxSDKController->Init();
    }
}

void GameManager::Update() {
    // The story screens lift their content above the banner; they read its height here.
    StorySession::Of(GetEngine()).bannerHeight =
        maxSDKController ? maxSDKController->BannerHeight() : 0.0f;
}

void GameManager::OnDestroy() {
    // A duplicate rejected in Awake never set _registered, so its destruction leaves the first
    // manager's pointer alone.
    if (_registered && gInstance == this) {
        gInstance = nullptr;
    }
}

void GameManager::ShufflePhrases() {
    // The phrases are localisation keys: every word on screen comes from the table.
    _shuffledLoadingPhrasesList.clear();
    for (const auto& phrase : loadingPhrases) {
        _shuffledLoadingPhrasesList.push_back(LocalizedOr(phrase, phrase));
    }
    // One empty phrase keeps the list from being empty, because GetLoadingText indexes it and
    // takes a remainder by its size.
    if (_shuffledLoadingPhrasesList.empty()) {
        _shuffledLoadingPhrasesList.emplace_back();
    }
    Extensions::Shuffle(_shuffledLoadingPhrasesList);
}

// Joins the current phrase and the percentage. Progress is truncated, so 0.456 shows as 45%.
std::string GameManager::GetLoadingText(float percent) {
    if (_shuffledLoadingPhrasesList.empty()) {
        ShufflePhrases();
    }
    double now = engine::MicrosToSeconds(GetEngine().Time().unscaledTime);
    // Uses unscaled time, so phrases keep changing whatever the game's time scale. After
    // phraseChangeTime the index steps on and wraps: with 3 phrases, 2 is followed by 0.
    if (now - _lastTimePhraseChanged > phraseChangeTime) {
        _lastPhraseIndex =
            (_lastPhraseIndex + 1) % static_cast<int>(_shuffledLoadingPhrasesList.size());
        _lastTimePhraseChanged = now;
    }
    int shown = static_cast<int>(std::trunc(percent * 100.0f));
    return fmt::format("{}\n{}%",
                       _shuffledLoadingPhrasesList[static_cast<size_t>(_lastPhraseIndex)], shown);
}

// The text can be destroyed while a load routine is waiting, so the handle is checked at each
// write.
void GameManager::SetText(const engine::Handle<engine::ui::Text>& tb, const std::string& text) {
    if (tb) {
        tb->SetText(text);
    }
}

// Runs the start-up in order: the catalogue, tried again until it loads, then the wiring of menu,
// rewards and reminders, then the wait for account and data, and last the switch from logo to
// menu.
engine::Routine GameManager::LoadCoroutine(engine::Handle<engine::ui::Text> tb,
                                           FillSetter setFill) {
    ShufflePhrases();
    auto& engine = GetEngine();
    auto& loader = engine.Service<engine::AssetLoader>();
    if (!_storiesList) {
        // Each pass is one whole attempt at the list and its entries; the break on success is the
        // only way out.
        while (true) {
            bool success = true;
            auto listLoad = LoadStoriesCollectList(*storiesAsset, loader);
            while (!listLoad->Done()) {
                setFill(listLoad->Progress());
                SetText(tb, GetLoadingText(listLoad->Progress()));
                co_await engine::WaitForSeconds(PollSeconds);
            }
            if (listLoad->Failed()) {
                storiesAsset->ReleaseAsset();
                engine::Log::Error("Error loading story list");
                engine::Log::Error(listLoad->Error());
                success = false;
            } else {
                // The result is handed out as const while the member is not; the cast changes only
                // that and still shares ownership.
                _storiesList = std::const_pointer_cast<StoriesCollectList>(listLoad->Result());
                auto handles = _storiesList->GetStoriesDatas(loader);
                // Entries are waited for one by one, so the bar shows the progress of the current
                // entry, not of the whole list.
                for (size_t i = 0; i < handles.size(); ++i) {
                    const auto& handle = handles[i];
                    while (!handle->Done()) {
                        setFill(handle->Progress());
                        SetText(tb, GetLoadingText(handle->Progress()));
                        co_await engine::WaitForSeconds(PollSeconds);
                    }
                    if (handle->Failed()) {
                        // One failed entry fails the attempt: the whole list is released and the
                        // remaining entries are not waited for.
                        _storiesList->ReleaseAssets();
                        engine::Log::Error(fmt::format("Error loading history data {}", i));
                        engine::Log::Error(handle->Error());
                        success = false;
                        break;
                    }
                }
                if (success && _storiesList->StoryInfos().empty()) {
                    // Every entry arrived but the list refused them (the reason is logged).
                    _storiesList->ReleaseAssets();
                    engine::Log::Error("Error loading story list");
                    success = false;
                }
            }
            if (success) {
                break;
            }
            setFill(0);
            // Counts from 5 down to 0 with a one-second wait each, so the next attempt starts
            // after about six seconds.
            for (int i = 5; i >= 0; --i) {
                SetText(tb, UILocalizationFormat::L("ui_error_connecting") + "\n" +
                                UILocalizationFormat::F("ui_reconnect_in", i));
                co_await engine::WaitForSeconds(1.0);
            }
        }
    }

    co_await engine::WaitForSeconds(0.5);

    const auto& storyInfos = _storiesList->StoryInfos();
    PromoteStories(storyInfos);
    auto* firebase = firebaseController.Get();
    if (uIController && firebase != nullptr) {
        uIController->Init(*firebase, storyInfos);
        uIController->Show(false);
        if (auto* menu = uIController->MainMenu()) {
            _selectStorySubscription = menu->OnSelectStory.Subscribe(
                [this](const std::shared_ptr<StoryDataInfo>& story) { LoadStory(story); });
        }
    }
    if (firebase != nullptr && firebase->DataBase) {
        // The entries get the database before the refresh is requested, so they are in place when
        // the user data arrives.
        for (const auto& entry : storyInfos) {
            entry->Init(*firebase->DataBase);
        }
        firebase->DataBase->UpdateUserData();
    }
    // The daily rewards start by themselves once a signed-in account's data is loaded.
    if (dailyRewardController && firebase != nullptr) {
        // The popup is handed over before Init, because the rewards can start by themselves from
        // then on.
        if (uIController) {
            dailyRewardController->clampReward = uIController->ClampReward();
        }
        dailyRewardController->Init(*firebase);
    }
    // Every start removes a reminder that is pending or shown.
    if (notificationController) {
        notificationController->Init();
        notificationController->ClearNotification();
        if (uIController && uIController->MainMenu() != nullptr) {
            // The menu keeps this callback, so it carries its own handle to the controller and
            // checks it when called.
            uIController->MainMenu()->sendReminder = [notifications = notificationController](
                                                         const std::string& title,
                                                         const std::string& body, long long fire) {
                if (notifications) {
                    notifications->SendNotification(title, body, fire);
                }
            };
        }
    }

    setFill(1.0f);
    SetText(tb, UILocalizationFormat::L("ui_completion"));

    if (firebase != nullptr && firebase->Auth && firebase->DataBase) {
        // The account comes first and its data second; the logo stays up until both report that
        // they are loaded.
        co_await engine::WaitUntil([firebase] { return firebase->Auth->IsLoaded(); });
        co_await engine::WaitUntil([firebase] { return firebase->DataBase->IsLoaded(); });
    }

    PlayMenuMusic();
    if (uIController) {
        uIController->GameLoaded(dailyRewardController.Get());
    }
    StartAnalytics();

    co_await engine::WaitForSeconds(0.5);

    if (uIController) {
        // The logo goes away while the screen is covered. The flag is set before the event, so a
        // listener that asks already finds the game loaded.
        uIController->Transition(
            [this] {
                uIController->ShowLogo(false);
                _isLoaded = true;
                OnLoaded.Raise();
            },
            0.1);
    }
}

// Gives the ads service one promotion for each story, and the callback that opens a promoted
// story. Without that service it does nothing.
void GameManager::PromoteStories(const std::vector<std::shared_ptr<StoryDataInfo>>& stories) {
    auto* ads = services::ads::HouseAds::Find(GetEngine());
    if (ads == nullptr) {
        return;
    }
    std::vector<services::ads::Promotion> promotions;
    promotions.reserve(stories.size());
    for (const auto& story : stories) {
        promotions.push_back({story->StoryID(), story->StoryName(), story->Header()});
    }
    ads->SetPromotions(std::move(promotions));
    // "Read now" opens the promoted story's preview page over the menu.
    ads->openStory = [self = engine::Handle<GameManager>(this)](const std::string& storyId) {
        if (!self || !self->_storiesList || !self->uIController ||
            self->uIController->MainMenu() == nullptr || Story() != nullptr) {
            return;
        }
        for (const auto& story : self->_storiesList->StoryInfos()) {
            if (story->StoryID() == storyId) {
                self->uIController->MainMenu()->ShowStoryInfo(story);
            }
        }
    };
}

// Keeps a fixed order: the timer's Init, then those who listen to it, then Begin.
void GameManager::StartAnalytics() {
    if (!analyticsTimer) {
        return;
    }
    analyticsTimer->Init();
    // The sender subscribes before Begin so that it sees the first minute report.
    if (analyticsSender) {
        analyticsSender->Init(*analyticsTimer);
        if (maxSDKController) {
            auto sender = analyticsSender;
            // The events belong to the ads controller, so the callbacks hold a handle to the
            // sender and check it when raised.
            _rewardedWatched = maxSDKController->OnRewardedWatched.Subscribe(
                [sender](const std::string& placement) {
                    if (sender) {
                        sender->SendCompleteWatchingRewardVideo(placement);
                    }
                });
            _interstitialWatched = maxSDKController->OnInterstitialWatched.Subscribe([sender] {
                if (sender) {
                    sender->SendWatchInterstitialsComplete();
                }
            });
        }
    }
    analyticsTimer->Begin();
}

void GameManager::PlayMenuMusic() {
    if (!menuMusic.empty()) {
        engine::flow::MusicPlayer::For(GetEngine()).PlayMusic(menuMusic, true, 0.5, 0);
    }
}

// Stores the story in a member because the nested callbacks run later and read it there. Once the
// screen is covered, the old chapter is closed and the loading screen runs the data routine;
// success loads the story scene, failure returns to the menu.
void GameManager::LoadStory(std::shared_ptr<StoryDataInfo> storyData) {
    _currentStoryData = std::move(storyData);
    if (!uIController || !_currentStoryData) {
        return;
    }
    uIController->Transition(
        [this] {
            CloseCurrentStory();
            uIController->Hide();
            uIController->ShowStoryLoadingScreen(*_currentStoryData);
            uIController->SetStoryLoadingProgress([this](engine::Handle<engine::ui::Text> tb) {
                return LoadStoryDataCoroutine(_currentStoryData, std::move(tb), [this](bool ok) {
                    if (ok) {
                        GetEngine().LoadScene(StorySceneIndex);
                    } else {
                        ReturnToMainMenu();
                    }
                });
            });
        },
        0.1);
}

// The parameters are taken by value because the routine outlives the call; references to the
// caller's temporaries would dangle after the first wait.
engine::Routine GameManager::LoadStoryDataCoroutine(std::shared_ptr<StoryDataInfo> storyDataInfo,
                                                    engine::Handle<engine::ui::Text> tb,
                                                    std::function<void(bool)> onComplete) {
    ShufflePhrases();
    bool success = true;
    // Both loads are requested before either is waited for, so they can run side by side. A null
    // load means there is nothing to wait for and does not count as a failure.
    auto itemsLoad = storyDataInfo->LoadItems();
    auto prefabGOLoad = storyDataInfo->CurrentSeriesInfo().LoadStoryPrefab();
    if (itemsLoad) {
        while (!itemsLoad->Done()) {
            SetText(tb, GetLoadingText(itemsLoad->Progress()));
            co_await engine::WaitForSeconds(PollSeconds);
        }
        if (itemsLoad->Failed()) {
            engine::Log::Error(itemsLoad->Error());
            storyDataInfo->ReleaseItems();
            success = false;
        }
    }
    // Waited for even when the items failed, so that this load has also ended before onComplete
    // reports.
    if (prefabGOLoad) {
        while (!prefabGOLoad->Done()) {
            SetText(tb, GetLoadingText(prefabGOLoad->Progress()));
            co_await engine::WaitForSeconds(PollSeconds);
        }
        if (prefabGOLoad->Failed()) {
            engine::Log::Error(prefabGOLoad->Error());
            success = false;
            storyDataInfo->CurrentSeriesInfo().ReleaseStoryPrefab();
        }
    }
    co_await engine::WaitForSeconds(0.5);
    if (success) {
        SetText(tb, LocalizedOr("ui_creating_environment", "Creating an Environment..."));
        // Filled only when both loads succeeded; SetStoryScene picks them up after the scene
        // change.
        _storyItems = storyDataInfo->Items();
        _storyPrefab = storyDataInfo->CurrentSeriesInfo().StoryGO();
    } else {
        SetText(tb, LocalizedOr("ui_error_connecting", "Error connecting to server!"));
    }
    // Leaves the last message on screen for a second before the scene or the menu replaces it.
    co_await engine::WaitForSeconds(1.0);
    onComplete(success);
}

void GameManager::SetStoryScene(StorySceneController& storySceneController) {
    // Stored before the checks, so that on a failed start CloseCurrentStory can still reach the
    // scene and clear it.
    _storyScene = &storySceneController;
    if (!_currentStoryData || !_storyPrefab) {
        engine::Log::Error("[GameManager]: the story scene opened without a prepared story");
        return;
    }
    // A false result means the chapter did not start and leads back to the menu; the callback
    // continues in StoryLoaded.
    if (!storySceneController.LoadStory(*_currentStoryData, _storyItems, *_storyPrefab,
                                        [this] { StoryLoaded(); })) {
        ReturnToMainMenu();
    }
}

void GameManager::StoryLoaded() {
    if (auto* story = Story()) {
        _completeStorySubscription =
            story->OnCompleteStory.Subscribe([this](bool success) { StoryComplete(success); });
    }
    auto* tweens = GetEngine().Find<engine::TweenManager>();
    // The handle is checked twice, after the three seconds and again once the screen is covered,
    // because the manager or its screens may be gone by either moment.
    auto hide = [self = engine::Handle<GameManager>(this)] {
        if (self && self->uIController) {
            self->uIController->Transition(
                [self] {
                    if (self && self->uIController) {
                        self->uIController->HideStoryLoadingScreen();
                    }
                },
                0.1);
        }
    };
    // The delay is the same on both paths; Invoke stands in when the engine has no tween manager.
    if (tweens != nullptr) {
        tweens->DelayedCall(3.0, hide).SetTarget(*this);
    } else {
        Invoke("HideStoryLoading", 3.0, hide);
    }
}

void GameManager::StoryComplete(bool successComplete) {
    PlayMenuMusic();
    // Sent before NextStory, while the current series info still names the chapter that was just
    // played.
    if (analyticsSender && analyticsSender->IsLoaded() && _currentStoryData) {
        analyticsSender->SendProgress(_currentStoryData->StoryID(),
                                      _currentStoryData->CurrentSeriesInfo().ChapterName(),
                                      successComplete);
    }
    if (successComplete && _currentStoryData) {
        _currentStoryData->NextStory();
    }
    ReturnToMainMenu();
}

// Puts the logo up first, then closes the chapter and shows the menu beneath it; the second
// callback starts another transition that takes the logo away. Failed loads come here too, so it
// has to work with no chapter open.
void GameManager::ReturnToMainMenu() {
    if (!uIController) {
        return;
    }
    uIController->Transition(
        [this] {
            uIController->ShowLogo(true);
            uIController->HideStoryLoadingScreen();
            CloseCurrentStory();
            // A chapter left from its menu leaves its own music playing otherwise.
            PlayMenuMusic();
            uIController->Show(true);
        },
        [this] { uIController->Transition([this] { uIController->ShowLogo(false); }, 0.1); }, 0.2);
}

// The scene is cleared before its handle is reset, because Story() and Clear both go through that
// handle. With no chapter open, only the resets run.
void GameManager::CloseCurrentStory() {
    if (Story() != nullptr) {
        _storyScene->Clear();
    }
    _storyScene.Reset();
    _completeStorySubscription.Reset();
}

}  // namespace talebound
