/*
 * Runs the story loading screen on two separate coroutines: one cross-fades a pair of images
 * through the story's backgrounds, the other writes the progress text. Show stops both, fills in
 * the title and the chapter line, activates the node and starts them afresh; SetLoad exchanges the
 * text routine alone, and Hide stops both. Update, meanwhile, moves the bottom edge of the content
 * whenever the height of the advert banner changes.
 */
#include "game/core/shell/StoryTransitionScreen.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"
#include "game/core/Extensions.h"
#include "game/story/catalogue/StoryDataInfo.h"
#include "game/ui/localization/UILocalizationManager.h"

namespace talebound {

// Gathers everything the screen needs as values, so that the second Show overload and the
// coroutines it starts work without the StoryDataInfo.
StoryLoadingLook StoryLoadingLook::Of(StoryDataInfo& story) {
    StoryLoadingLook look;
    look.header = story.Header();
    look.chapterName = story.CurrentSeriesInfo().ChapterName();
    look.currentSeason = story.CurrentSeason();
    look.loadingBackgrounds = story.LoadingBackgrounds();
    look.changeInterval = story.ChangeInterval();
    look.fadeTime = story.FadeTime();
    return look;
}

void StoryTransitionScreen::Init() {
    GetNode().SetActive(false);
    _isShow = false;
}

void StoryTransitionScreen::Show(StoryDataInfo& storyData) {
    Show(StoryLoadingLook::Of(storyData));
}

void StoryTransitionScreen::Show(const StoryLoadingLook& look) {
    StopCoroutines();
    if (storyName) {
        storyName->sprite = look.header;
    }
    auto* localization = UILocalizationManager::Instance();
    std::string seasonWord =
        localization != nullptr ? localization->Get("ui_season_word") : "Season";
    if (chapterName) {
        // The season is stored from 0 and shown from 1: season 0 without a localisation manager
        // ends the line with "Season 1".
        chapterName->SetText(
            fmt::format("{} · {} {}", look.chapterName, seasonWord, look.currentSeason + 1));
    }
    GetNode().SetActive(true);
    _isShow = true;
    _changeCoroutine = StartRoutine(
        ChangeBackgrounds(look.loadingBackgrounds, look.changeInterval, look.fadeTime));
    SetLoad([this](engine::Handle<engine::ui::Text> tb) { return DefaultProgress(std::move(tb)); });
}

void StoryTransitionScreen::SetLoad(const TextProcess& process) {
    // The old routine is stopped before the new one starts, because both would write to the same
    // text.
    if (_loadPercentCoroutine) {
        StopRoutine(_loadPercentCoroutine);
        _loadPercentCoroutine = {};
    }
    _loadPercentCoroutine = StartRoutine(process(loadingProgress));
}

void StoryTransitionScreen::Hide() {
    if (!_isShow) {
        return;
    }
    StopCoroutines();
    GetNode().SetActive(false);
    _isShow = false;
}

void StoryTransitionScreen::StopCoroutines() {
    if (_changeCoroutine) {
        StopRoutine(_changeCoroutine);
        _changeCoroutine = {};
    }
    if (_loadPercentCoroutine) {
        StopRoutine(_loadPercentCoroutine);
        _loadPercentCoroutine = {};
    }
}

void StoryTransitionScreen::Update() {
    float height = bannerHeight ? bannerHeight() : 0.0f;
    // The layout is touched only when the height changes. The remembered height starts at 0, so
    // without a banner nothing is written; when a banner of height 50 appears, the bottom is set
    // to 50 once, and back to 0 when it goes.
    if (std::fabs(height - _lastBannerHeight) > 0.000001f) {
        _lastBannerHeight = height;
        if (baseContent) {
            Extansions::SetBottom(baseContent->Rect(), height);
        }
    }
}

engine::Routine StoryTransitionScreen::DefaultProgress(engine::Handle<engine::ui::Text> tb) {
    int loaded = 0;
    if (tb) {
        tb->SetText("0 %");
    }
    std::uniform_real_distribution<double> pause(0.02, 0.2);
    std::uniform_int_distribution<int> step(1, 9);
    // This loop has no end of its own and is ended by StopRoutine. Steps average 5 and pauses 0.11
    // s, so 100 is reached after roughly 2.2 s; from then on the clamp holds it there, as in 97 +
    // 8 = 105, shown as 100.
    while (true) {
        co_await engine::WaitForSeconds(pause(_random));
        loaded = std::clamp(loaded + step(_random), 0, 100);
        if (tb) {
            tb->SetText(fmt::format("{} %", loaded));
        }
    }
}

// Draws `image` above `other`, leaving every other sibling where it is.
void StoryTransitionScreen::BringToFront(engine::ui::Image& image, engine::ui::Image& other) {
    engine::Node& front = image.GetNode();
    engine::Node& back = other.GetNode();
    // A later sibling is drawn on top. With `image` at 1 and `other` at 2, `image` takes index 2
    // and `other` drops to 1; when `image` is already the later one, or the parents differ,
    // nothing moves.
    if (front.Parent() == back.Parent() && front.SiblingIndex() < back.SiblingIndex()) {
        front.SetSiblingIndex(back.SiblingIndex());
    }
}

void StoryTransitionScreen::FadeTo(engine::ui::Image& image, float alpha, double seconds) {
    auto* tweens = GetEngine().Find<engine::TweenManager>();
    // The tween reads and writes through a handle, so it does nothing to an image destroyed in
    // mid-fade. Without a tween manager the alpha jumps straight to its target.
    engine::Handle<engine::ui::Image> target(&image);
    if (tweens == nullptr) {
        image.color.a = alpha;
        return;
    }
    engine::Tweens::Fade(
        *tweens, [target] { return target ? target->color.a : 0.0f; },
        [target](float a) {
            if (target) {
                target->color.a = a;
            }
        },
        alpha, seconds, &image);
}

engine::Routine StoryTransitionScreen::ChangeBackgrounds(std::vector<std::string> backgrounds,
                                                         double changeTime, double fadeTime) {
    if (backgrounds.empty() || !background1 || !background2) {
        co_return;
    }
    // The first background appears at once, with the second image transparent, and stays for
    // changeTime before the first fade.
    size_t index = 0;
    engine::ui::Image* active = background1.Get();
    active->sprite = backgrounds[0];
    BringToFront(*active, *background2);
    active->color.a = 1;
    background2->color.a = 0;
    co_await engine::WaitForSeconds(changeTime);
    while (true) {
        // The images may have been destroyed during the waits, so the handles are tested before
        // the raw `active` pointer is used again.
        if (!background1 || !background2) {
            co_return;
        }
        FadeTo(*active, 0, fadeTime);
        // The index wraps: three backgrounds run 0, 1, 2, 0. The two images swap roles each round,
        // and a list of one entry fades between two copies of the same picture.
        index = (index + 1) % backgrounds.size();
        engine::ui::Image* other = active;
        active = active == background1.Get() ? background2.Get() : background1.Get();
        BringToFront(*active, *other);
        active->sprite = backgrounds[index];
        FadeTo(*active, 1, fadeTime);
        co_await engine::WaitForSeconds(fadeTime);
        co_await engine::WaitForSeconds(changeTime);
    }
}

}  // namespace talebound
