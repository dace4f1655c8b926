/*
 * Drives the page for one story: Init wires the buttons, then Show takes a story, fills the
 * widgets, picks which buttons to offer and slides the sheet in. Cards pay for chapters and
 * restarts: BuySeria and Restart both check the counter that Show looked up, and a missing counter
 * is treated like an empty one. Playing ends in StartSeries, which raises OnSelectStory; a restart
 * goes through a confirmation dialog and returns to Show once the story reports its reset done.
 * Init has to run before Show, or there is no controller to take the counter from.
 */
#include "game/menu/StoryPreViewPage.h"

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "game/data/FirebaseController.h"
#include "game/story/catalogue/StoryDataInfo.h"
#include "game/ui/localization/UILocalizationFormat.h"
#include "game/ui/localization/UILocalizedModal.h"

namespace talebound {

namespace {
constexpr double SlideSeconds = 0.3;
constexpr float SlideDistance = 400;
}  // namespace

void StoryPreViewPage::Init(FirebaseController& firebaseController) {
    _firebaseController = &firebaseController;
    GetNode().SetActive(false);
    if (loadingBlock) {
        loadingBlock->SetActive(false);
    }
    // Emptied before binding, so a repeated Init does not pile up a second set of subscriptions.
    _bindings.clear();
    // Widgets missing from the prefab are skipped, so a layout may leave out some of these
    // buttons.
    auto bind = [this](const engine::Handle<engine::ui::Button>& button,
                       void (StoryPreViewPage::*fn)()) {
        if (button) {
            _bindings.push_back(button->OnClick.Subscribe([this, fn] { (this->*fn)(); }));
        }
    };
    bind(freePlayButton, &StoryPreViewPage::StartSeries);
    bind(cardPlayButton, &StoryPreViewPage::BuySeria);
    bind(commingSoonButton, &StoryPreViewPage::CommingSoon);
    bind(storyRestartButton, &StoryPreViewPage::StoryRestart);
    bind(seriesRestartButton, &StoryPreViewPage::SeriesRestart);
    bind(seasonRestartButton, &StoryPreViewPage::SeasonRestart);
    bind(openRestartButton, &StoryPreViewPage::OpenRestartWindow);
    bind(closeRestartButton, &StoryPreViewPage::CloseRestartWindow);
    bind(closeButton, &StoryPreViewPage::Hide);
}

void StoryPreViewPage::SetShown(const engine::Handle<engine::ui::Button>& button, bool shown) {
    if (button) {
        button->GetNode().SetActive(shown);
    }
}

void StoryPreViewPage::Show(std::shared_ptr<StoryDataInfo> storyData) {
    if (!storyData) {
        return;
    }
    if (loadingBlock) {
        loadingBlock->SetActive(false);
    }
    // Each Show re-arms StartSeries, which disarms itself after one start.
    _canStart = true;
    // Looked up on every Show rather than in Init, because the database may not exist yet when
    // Init runs.
    _cardHandler = _firebaseController != nullptr && _firebaseController->DataBase
                       ? &_firebaseController->DataBase->CardHandler()
                       : nullptr;
    _currentStoryData = std::move(storyData);
    auto& story = *_currentStoryData;

    if (background) {
        background->sprite = story.Background();
    }
    if (storyName) {
        storyName->sprite = story.Header();
    }
    if (storySummary) {
        storySummary->SetText(story.Decription());
    }
    if (storyTitle) {
        storyTitle->SetText(story.StoryName());
    }
    if (seasonNum) {
        // The season and chapter indexes count from 0, so index 0 reads as 1; the chapter count
        // beside them is passed unchanged.
        seasonNum->SetText(UILocalizationFormat::F("ui_season_number", story.CurrentSeason() + 1));
    }
    if (seriaNum) {
        seriaNum->SetText(UILocalizationFormat::F("ui_chapter_progress", story.SeriesNumber() + 1,
                                                  story.SeasonSeriesCount()));
    }

    // With no chapter left to play, both play buttons go. A story in the Completed group shows the
    // ended label, any other shows the coming-soon button instead.
    if (story.CompleteStory()) {
        bool finished = story.InGroup(StoryGroup::Completed);
        if (storyEndedLabel) {
            storyEndedLabel->SetActive(finished);
        }
        SetShown(commingSoonButton, !finished);
        SetShown(freePlayButton, false);
        SetShown(cardPlayButton, false);
    } else {
        if (storyEndedLabel) {
            storyEndedLabel->SetActive(false);
        }
        SetShown(commingSoonButton, false);
        SetUnlockedMode(story.Unlocked());
    }

    if (restartWindow) {
        restartWindow->SetActive(false);
    }
    GetNode().SetActive(true);
    PlayOpening();
}

// Slides the sheet from 400 units below its rest position up to y 0 in 0.3 s, while its canvas
// group, if it has one, fades in over 0.24 s (0.3 * 0.8). Without a sheet or a tween manager the
// page simply appears.
void StoryPreViewPage::PlayOpening() {
    auto* tweens = GetEngine().Find<engine::TweenManager>();
    if (!anim || tweens == nullptr) {
        return;
    }
    engine::Node& sheet = *anim;
    // A slide still running from an earlier opening would fight the new one over the position.
    tweens->KillTarget(sheet);
    engine::Vec2 rest{sheet.Rect().anchoredPosition.x, 0};
    sheet.Rect().anchoredPosition = {rest.x, -SlideDistance};
    engine::Tweens::MoveAnchored(*tweens, sheet, rest, SlideSeconds)
        .SetEase(engine::Ease::OutCubic);
    if (auto* group = sheet.GetComponent<engine::ui::CanvasGroup>()) {
        // The tween's callbacks hold a handle and test it on each call, so a group destroyed in
        // mid-fade is not touched.
        engine::Handle<engine::ui::CanvasGroup> target(group);
        group->alpha = 0;
        engine::Tweens::Fade(
            *tweens, [target] { return target ? target->alpha : 1.0f; },
            [target](float a) {
                if (target) {
                    target->alpha = a;
                }
            },
            1.0f, SlideSeconds * 0.8, group);
    }
}

void StoryPreViewPage::StartSeries() {
    if (!_canStart || !_currentStoryData) {
        return;
    }
    // Cleared before the event is raised, so a second tap, or a listener that calls back in,
    // cannot start the chapter twice.
    _canStart = false;
    OnSelectStory.Raise(_currentStoryData);
}

void StoryPreViewPage::ShowNotEnoughCards() {
    // The placeholder stands in when no counter has supplied nextCardIn.
    std::string next = nextCardIn ? nextCardIn() : std::string("-:--:--");
    UILocalizedModal::ShowText("not_enough_cards_title",
                               UILocalizationFormat::F("not_enough_cards_body", next),
                               UILocalizedModal::Btns(UILocalizedModal::Btn("ui_ok")));
}

void StoryPreViewPage::BuySeria() {
    if (!_currentStoryData) {
        return;
    }
    if (_cardHandler == nullptr || _cardHandler->Value() <= 0) {
        ShowNotEnoughCards();
        return;
    }
    // Opened first, then charged: a game killed between the two writes has the chapter open for
    // free, never takes a second card for it.
    _currentStoryData->SetUnlocked(true);
    _cardHandler->SetValue(_cardHandler->Value() - 1);
    // Swaps the card button for the free one, since the chapter is now paid for.
    SetUnlockedMode(true);
    StartSeries();
}

void StoryPreViewPage::CommingSoon() {
    UILocalizedModal::Show("story_in_dev_title", "story_in_dev_body",
                           UILocalizedModal::Btns(UILocalizedModal::Btn("ui_ok")));
}

void StoryPreViewPage::StoryRestart() {
    Restart(RestartKind::Story);
}

void StoryPreViewPage::SeasonRestart() {
    Restart(RestartKind::Season);
}

void StoryPreViewPage::SeriesRestart() {
    Restart(RestartKind::Series);
}

// Shared path of the three restarts. The card is checked before the dialog opens but taken only on
// Yes; the No button has no callback, so declining costs nothing.
void StoryPreViewPage::Restart(RestartKind kind) {
    if (!_currentStoryData) {
        return;
    }
    if (_cardHandler == nullptr || _cardHandler->Value() <= 0) {
        if (kind == RestartKind::Series) {
            engine::Log::Error(fmt::format("[PreView]: no card to restart the chapter; next in {}",
                                           nextCardIn ? nextCardIn() : std::string("unknown")));
        }
        ShowNotEnoughCards();
        return;
    }
    const char* title = kind == RestartKind::Story    ? "restart_story_title"
                        : kind == RestartKind::Season ? "restart_season_title"
                                                      : "restart_chapter_title";
    // The dialog may outlive the page, so the callbacks test this handle before using it. The
    // story is captured separately, so the reset applies to the one the player was asked about
    // even if the page has moved on to another.
    engine::Handle<StoryPreViewPage> self(this);
    auto story = _currentStoryData;
    auto confirm = [self, story, kind] {
        if (!self || self->_cardHandler == nullptr) {
            return;
        }
        self->_cardHandler->SetValue(self->_cardHandler->Value() - 1);
        if (self->loadingBlock) {
            self->loadingBlock->SetActive(true);
        }
        // Going back through Show rereads the progress, hides the loading block and closes the
        // restart window.
        auto done = [self, story] {
            if (self) {
                self->Show(story);
            }
        };
        switch (kind) {
            case RestartKind::Story:
                story->ResetStory(done);
                break;
            case RestartKind::Season:
                story->ResetSeason(done);
                break;
            case RestartKind::Series:
                story->ResetSeries(done);
                break;
        }
    };
    UILocalizedModal::Show(title, "restart_body",
                           UILocalizedModal::Btns(UILocalizedModal::Btn("ui_yes", confirm),
                                                  UILocalizedModal::Btn("ui_no")));
}

// The two play buttons exclude each other: the free one for an opened chapter, the card one
// otherwise.
void StoryPreViewPage::SetUnlockedMode(bool unlocked) {
    SetShown(freePlayButton, unlocked);
    SetShown(cardPlayButton, !unlocked);
}

void StoryPreViewPage::OpenRestartWindow() {
    if (restartWindow) {
        restartWindow->SetActive(true);
    }
}

void StoryPreViewPage::CloseRestartWindow() {
    if (restartWindow) {
        restartWindow->SetActive(false);
    }
}

void StoryPreViewPage::Hide() {
    ForceHide();
}

// Stops the slide and puts the sheet at its rest height before hiding, so a page closed halfway
// through its opening is not left displaced.
void StoryPreViewPage::ForceHide() {
    if (auto* tweens = GetEngine().Find<engine::TweenManager>(); tweens != nullptr && anim) {
        tweens->KillTarget(*anim);
        anim->Rect().anchoredPosition.y = 0;
    }
    GetNode().SetActive(false);
}

}  // namespace talebound
