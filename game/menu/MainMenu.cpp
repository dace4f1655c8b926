/*
 * Fills the menu's story lists with tiles and runs the featured cards, the preview page and the
 * rewarded-advert button. Init wires these together from the stories and player data it is given:
 * tile and card clicks open the preview page, and a choice made there goes through PlayStory to
 * OnSelectStory. An advert passes from ADS_Click through nested callbacks to PayAdvertReward,
 * which counts rewards and starts the cooldown. The moment a cooldown began is kept in the
 * preferences as UTC time, so RestoreCooldown can resume the wait at the next start, while Update
 * counts the running timer down.
 */
#include "game/menu/MainMenu.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Canvas.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/PrefabLoader.h"
#include "engine/ui/UiSystem.h"
#include "game/data/FirebaseController.h"
#include "game/menu/AddRewardPopup.h"
#include "game/menu/ClockText.h"
#include "game/menu/FeaturedStoryItem.h"
#include "game/menu/StoryPreViewPage.h"
#include "game/menu/TestAddDiamonds.h"
#include "game/menu/WatchAd.h"
#include "game/monetization/MaxSDKController.h"
#include "game/story/catalogue/StoryDataInfo.h"
#include "game/ui/localization/UILocalizationManager.h"

namespace talebound {

void MainMenu::Init(const std::vector<std::shared_ptr<StoryDataInfo>>& stories,
                    FirebaseController& firebaseController) {
    _storiesCache = stories;
    _firebaseController = &firebaseController;
    // Pairing must come before the tiles are built, since they go into these rects. A reference
    // list shorter than scrolls, or an empty reference in it, leaves the entry as it was.
    for (size_t i = 0; i < scrolls.size(); ++i) {
        if (i < scrollRectRefs.size() && scrollRectRefs[i]) {
            scrolls[i].scrollRect = scrollRectRefs[i];
        }
        if (i < scrollSectionRefs.size() && scrollSectionRefs[i]) {
            scrolls[i].section = scrollSectionRefs[i];
        }
    }
    auto& loader = engine::ui::PrefabLoader::Of(GetEngine());
    for (auto& scroll : scrolls) {
        // Stays null for a list without a rect; such a list gets no tiles and its section is
        // hidden.
        engine::Node* content = nullptr;
        if (scroll.scrollRect) {
            content = scroll.scrollRect->content ? scroll.scrollRect->content.Get()
                                                 : &scroll.scrollRect->GetNode();
        }
        // Counts tiles really built, so a section is also hidden when every tile of its group
        // failed to build.
        int tiles = 0;
        for (const auto& story : _storiesCache) {
            // The test runs per list, so a story that belongs to two groups gets a tile in both.
            if (content == nullptr || !story->InGroup(scroll.storyGroup)) {
                continue;
            }
            auto built = loader.Instantiate(storyUIHandlerPrefab, *content);
            if (!built.Ok()) {
                engine::Log::Error(fmt::format("[MainMenu]: {}", built.Message()));
                continue;
            }
            auto* tile = built.Value()->GetComponent<StoryUIHandler>();
            if (tile == nullptr) {
                engine::Log::Error(
                    fmt::format("[MainMenu]: {} has no StoryUIHandler", storyUIHandlerPrefab));
                continue;
            }
            tile->GetNode().SetName(fmt::format("Tile_{}", story->StoryID()));
            tile->Init(story);
            _tileClicks.push_back(tile->OnStoryClick.Subscribe(
                [this](const std::shared_ptr<StoryDataInfo>& s) { ShowStoryInfo(s); }));
            _storyHandlers.emplace_back(tile);
            ++tiles;
        }
        if (scroll.section) {
            scroll.section->SetActive(tiles > 0);
        }
    }
    // Guards against a second Init subscribing again, which would open the preview page twice for
    // one click.
    if (!_featuredHandlersBound) {
        _featuredHandlersBound = true;
        if (firstFeaturedItem) {
            _featuredClicks.push_back(firstFeaturedItem->EventReadClicked.Subscribe([this] {
                // The handler reads _firstFeatured at the time of the click, so after a language
                // change the card opens the newly resolved story without a new subscription.
                if (_firstFeatured) {
                    ShowStoryInfo(_firstFeatured);
                }
            }));
        }
        if (secondFeaturedItem) {
            _featuredClicks.push_back(secondFeaturedItem->EventReadClicked.Subscribe([this] {
                if (_secondFeatured) {
                    ShowStoryInfo(_secondFeatured);
                }
            }));
        }
    }
    // Needs _storiesCache, and the debug binding after it needs _firebaseController; both were set
    // at the top.
    ResolveFeatured();
    BindDebugDiamonds();
    if (storyPreviewPage) {
        storyPreviewPage->Init(firebaseController);
        _previewSelect = storyPreviewPage->OnSelectStory.Subscribe(
            [this](const std::shared_ptr<StoryDataInfo>& s) { PlayStory(s); });
    }
    if (watchAd) {
        watchAd->GetNode().SetActive(false);
    }
    if (addRewardPopup) {
        addRewardPopup->GetNode().SetActive(false);
    }
    if (adButton) {
        _adButtonClick = adButton->OnClick.Subscribe([this] { ADS_Click(); });
    }
    RestoreCooldown();
    UpdateWindow();
}

void MainMenu::OnEnable() {
    // The event may fire before Init: the story cache is still empty then, so both featured
    // stories resolve to null and the section is hidden.
    _languageSubscription =
        UILocalizationManager::OnLanguageChanged().Subscribe([this] { ResolveFeatured(); });
}

void MainMenu::OnDisable() {
    _languageSubscription.Reset();
}

std::shared_ptr<StoryDataInfo> MainMenu::FindFeatured(const std::string& en,
                                                      const std::string& ru) const {
    // The localization manager decides the language, then the stored preference, then English. Any
    // value other than "RU" puts the English name first.
    std::string language = "EN";
    if (auto* localization = UILocalizationManager::Instance()) {
        language = localization->CurrentLanguage();
    } else if (auto* prefs = GetEngine().Find<engine::PreferenceStore>()) {
        language = prefs->GetString("language_code", "EN");
    }
    const std::string& wanted = language == "RU" ? ru : en;
    const std::string& other = language == "RU" ? en : ru;
    // The whole cache is searched for the wanted name before the other one is tried. In Russian,
    // "Ночной архив" wins wherever it stands, and "The Night Archive" is used only when no story
    // has the Russian name. The match is exact, and the cache must hold no null stories.
    for (const auto* name : {&wanted, &other}) {
        for (const auto& story : _storiesCache) {
            if (story->StoryName() == *name) {
                return story;
            }
        }
    }
    return nullptr;
}

void MainMenu::ResolveFeatured() {
    _firstFeatured = FindFeatured(firstFeaturedNameEN, firstFeaturedNameRU);
    _secondFeatured = FindFeatured(secondFeaturedNameEN, secondFeaturedNameRU);
    if (firstFeaturedItem) {
        firstFeaturedItem->Show(_firstFeatured);
    }
    if (secondFeaturedItem) {
        secondFeaturedItem->Show(_secondFeatured);
    }
    if (featuredSection) {
        // One story found is enough to keep the carousel visible.
        featuredSection->SetActive(_firstFeatured != nullptr || _secondFeatured != nullptr);
    }
}

// Widgets get a null handler when debugging is off or there is no database, which also clears a
// pointer from an earlier call. showDebug is read only at this call, so switching it later needs
// another one; the buttons in Update test it every frame.
void MainMenu::BindDebugDiamonds() {
    IntegerHandler* diamonds =
        showDebug && _firebaseController != nullptr && _firebaseController->DataBase
            ? &_firebaseController->DataBase->DiamondHandler()
            : nullptr;
    for (auto* widget : GetNode().GetComponentsInChildren<TestAddDiamonds>()) {
        widget->diamondHandler = diamonds;
    }
}

void MainMenu::UpdateWindow() {
    if (storyPreviewPage) {
        storyPreviewPage->ForceHide();
    }
    for (auto& scroll : scrolls) {
        if (scroll.scrollRect) {
            scroll.scrollRect->SetNormalizedPosition({0, 1});
        }
    }
}

void MainMenu::ShowLastStory() {
    if (_lastStoryInfo) {
        ShowStoryInfo(_lastStoryInfo);
    }
}

void MainMenu::ShowStoryInfo(const std::shared_ptr<StoryDataInfo>& story) {
    if (storyPreviewPage && story) {
        storyPreviewPage->Show(story);
    }
}

void MainMenu::PlayStory(const std::shared_ptr<StoryDataInfo>& story) {
    // Set before the event, so that a listener asking for LastStoryInfo() already gets this story.
    _lastStoryInfo = story;
    OnSelectStory.Raise(story);
}

// Unlike PlayStory, this leaves the last story unchanged, so ShowLastStory still opens the earlier
// one.
void MainMenu::SelectStory(const std::shared_ptr<StoryDataInfo>& story) {
    OnSelectStory.Raise(story);
}

void MainMenu::RestoreCooldown() {
    auto* prefs = GetEngine().Find<engine::PreferenceStore>();
    // No preferences, no key or text that does not parse all give an empty value, and the button
    // starts out available.
    auto stored = prefs != nullptr && prefs->HasKey(_adsRewardSaveKey)
                      ? ParseTicks(prefs->GetString(_adsRewardSaveKey))
                      : std::nullopt;
    if (!stored) {
        SetADSTimer(false);
        return;
    }
    long long elapsed = WholeSecondsBetween(*stored, GetEngine().GetClock().UtcNow());
    engine::Log::Info(fmt::format("Последний ревард {0} секунд назад", elapsed));
    // A clock set back counts as the cooldown just begun: never longer than one cooldown.
    elapsed = std::max(0LL, elapsed);
    // With a cooldown of 180, 50 seconds elapsed leave a timer of 130, while 180 or more free the
    // button. The narrowing cast fits because elapsed lies between 0 and adsCooldown here.
    if (elapsed < adsCooldown) {
        StartTimer(adsCooldown - static_cast<int>(elapsed));
    } else {
        SetADSTimer(false);
    }
}

void MainMenu::ADS_Click() {
    // The method is public, so the running timer is tested here as well as through the button's
    // interactable flag.
    if (!watchAd || _timerRunning) {
        return;
    }
    // The callbacks below run later and may outlive the menu. They capture this handle instead of
    // a bare this and test it again at each stage.
    engine::Handle<MainMenu> self(this);
    watchAd->ShowWindow([self](bool watch) {
        if (!self || !watch) {
            return;
        }
        auto* ads = MaxSDKController::Inst();
        if (ads == nullptr) {
            return;
        }
        ads->TryShowReward(
            [self](bool earned) {
                if (!self || !earned || !self->addRewardPopup) {
                    return;
                }
                // Payment waits for the popup's own callback; an advert that was not earned never
                // gets this far.
                self->addRewardPopup->Show(self->adsReward, [self] {
                    if (self) {
                        self->PayAdvertReward();
                    }
                });
            },
            "menu_diamonds");
    });
}

void MainMenu::PayAdvertReward() {
    if (_firebaseController != nullptr && _firebaseController->DataBase) {
        auto& diamonds = _firebaseController->DataBase->DiamondHandler();
        diamonds.SetValue(diamonds.Value() + adsReward);
    }
    auto* prefs = GetEngine().Find<engine::PreferenceStore>();
    // Without preferences the diamonds are still paid, but the run is not counted and no cooldown
    // starts.
    if (prefs == nullptr) {
        return;
    }
    int count = prefs->GetInt(_adsRewardsInaRow, 0) + 1;
    // With a limit of 3, the first two rewards store 1 and 2; the third starts the cooldown, saves
    // its time for RestoreCooldown and stores 0, so a new run begins.
    if (count >= maxRewardsInaRow) {
        StartTimer(adsCooldown);
        engine::Ticks now = GetEngine().GetClock().UtcNow();
        (void)prefs->SetString(_adsRewardSaveKey, TicksText(now));
        // Calling an empty std::function would throw, so an unset reminder is skipped.
        if (sendReminder) {
            auto* localization = UILocalizationManager::Instance();
            std::string title = localization != nullptr ? localization->Get("notif_ads_title")
                                                        : "The time has come!";
            std::string body = localization != nullptr
                                   ? localization->Get("notif_ads_body")
                                   : "It's time to watch ads and collect diamonds!";
            sendReminder(title, body,
                         now + static_cast<engine::Ticks>(adsCooldown) * engine::TicksPerSecond);
        }
        count = 0;
    }
    (void)prefs->SetInt(_adsRewardsInaRow, count);
}

void MainMenu::StartTimer(int duration) {
    // A negative duration becomes 0, which the next Update ends.
    _timerDuration = std::max(0, duration);
    _timerStart = GetEngine().GetClock().RealSinceStart();
    _timerRunning = true;
    if (timerText) {
        timerText->SetText(ClockText(_timerDuration));
    }
    SetADSTimer(true);
}

int MainMenu::TimerRemainingSeconds() const {
    if (!_timerRunning) {
        return 0;
    }
    // Elapsed time is cut to whole seconds, so the remainder rounds up: 179.5 seconds into 180
    // still gives 1, and 0 comes only once the full duration has passed.
    long long done = (GetEngine().GetClock().RealSinceStart() - _timerStart) / 1'000'000;
    return static_cast<int>(std::max<long long>(0, _timerDuration - done));
}

// Switches only the look and the button; _timerRunning is left to the callers, which must keep the
// two in step.
void MainMenu::SetADSTimer(bool enableTimer) {
    if (adButton) {
        adButton->interactable = !enableTimer;
    }
    if (baseTimer) {
        baseTimer->SetActive(enableTimer);
    }
    if (adsText) {
        adsText->SetActive(!enableTimer);
    }
}

void MainMenu::Update() {
    if (_timerRunning) {
        int left = TimerRemainingSeconds();
        if (timerText) {
            timerText->SetText(ClockText(left));
        }
        if (left <= 0) {
            // Cleared so that ADS_Click accepts presses again and later frames skip the countdown.
            _timerRunning = false;
            SetADSTimer(false);
        }
    }
    if (!showDebug || _firebaseController == nullptr || !_firebaseController->DataBase) {
        return;
    }
    auto* ui = GetEngine().Find<engine::ui::UiSystem>();
    if (ui == nullptr) {
        return;
    }
    constexpr float Width = engine::CanvasWidth;
    auto& db = *_firebaseController->DataBase;
    if (ui->Debug().Button({Width - 290, 10, 110, 40}, "100 cards")) {
        db.CardHandler().SetValue(db.CardHandler().Value() + 100);
    }
    // Placed left of the first button: it spans Width - 410 to Width - 300, ten units short of
    // where the other begins.
    if (ui->Debug().Button({Width - 410, 10, 110, 40}, "1000 diamonds")) {
        db.DiamondHandler().SetValue(db.DiamondHandler().Value() + 1000);
    }
}

}  // namespace talebound
