/*
 * Shows a diamond total that is held elsewhere, animating its number and its visibility. Init must
 * run first: it binds the resource and builds three paused tweens that are kept for reuse. Showing
 * and hiding retarget the fade, while a change of the resource restarts the punch and retargets
 * the count. ChangeDiamond writes to the resource alone, and the number on screen follows through
 * the change subscription.
 */
#include "game/story/controller/StoryDiamondCountUI.h"

#include <limits>
#include <string>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/tween/EngineTweens.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

namespace talebound {

void StoryDiamondCountUI::Init(IntegerHandler& diamonds) {
    GetNode().SetActive(true);
    if (auto* group = canvasGroup.Get()) {
        group->alpha = 0;
    }
    // Matches the alpha of 0 set above. If it stayed true, the next SetShow(true) would count as a
    // repeat and the fade would not start.
    _isShow = false;
    _diamondHandler = &diamonds;
    ChapterPort::Of(GetEngine()).diamondCounter = this;
    _change = diamonds.OnChangeValue.Subscribe([this](int value) { ChangeValue(value); });
    _currentVisibleValue = diamonds.Value();
    WriteNumber(_currentVisibleValue);

    engine::TweenManager& tweens = engine::TweensOf(GetEngine());
    _counterTweener.Kill();
    _showTween.Kill();
    _textPunchTween.Kill();
    if (auto* text = diamondsCount.Get()) {
        _textPunchTween =
            engine::Tweens::PunchScale(tweens, text->GetNode(), {0.4f, 0.2f, 0}, 0.3, 10, 1)
                .Keep()
                .Pause();
    }
    if (auto* group = canvasGroup.Get()) {
        // The callbacks hold a handle, not the raw pointer, so once the canvas group is gone the
        // fade reads 0 and skips its writes.
        engine::Handle<engine::ui::CanvasGroup> target(group);
        _showTween = engine::Tweens::Fade(
                         tweens, [target] { return target ? target->alpha : 0.0f; },
                         [target](float a) {
                             if (target) {
                                 target->alpha = a;
                             }
                         },
                         1.0f, 0.5, group)
                         .Keep()
                         .Pause();
    }
    // Works on the number on screen, which lags behind the resource during a count. When the
    // resource drops from 100 to 70, GetDiamondCount returns 70 at once while this value is still
    // on its way there.
    _counterTweener = engine::Tweens::Count(
                          tweens, [this] { return _currentVisibleValue; },
                          [this](int value) {
                              _currentVisibleValue = value;
                              WriteNumber(value);
                          },
                          _currentVisibleValue, 0.5, this)
                          .Keep()
                          .Pause();
}

void StoryDiamondCountUI::WriteNumber(int value) {
    if (auto* text = diamondsCount.Get()) {
        text->SetText(std::to_string(value));
    }
}

void StoryDiamondCountUI::Show(engine::Node& parentPosition) {
    // A new parent clears the flag so that SetShow below fades in again from 0. Under the same
    // parent, a counter already shown is left as it is.
    if (GetNode().Parent() != &parentPosition) {
        _isShow = false;
    } else if (_isShow) {
        return;
    }
    if (auto* group = canvasGroup.Get()) {
        group->alpha = 0;
    }
    GetNode().SetParent(parentPosition);
    GetNode().Rect().anchoredPosition = {0, 0};
    SetShow(true);
}

void StoryDiamondCountUI::SetShow(bool show) {
    if (show == _isShow) {
        return;
    }
    _isShow = show;
    _showTween.Retarget(show ? 1.0f : 0.0f);
}

void StoryDiamondCountUI::Stash() {
    if (engine::Node* home = _startTransform.Get(); home != nullptr && GetNode().Parent() != home) {
        GetNode().SetParent(*home);
    }
}

int StoryDiamondCountUI::GetDiamondCount() const {
    return _diamondHandler != nullptr ? _diamondHandler->Value() : 0;
}

bool StoryDiamondCountUI::ChangeDiamond(int deltaValue) {
    if (_diamondHandler == nullptr) {
        return false;
    }
    // The sum is widened so that it cannot overflow before the check. With 5 diamonds, a change of
    // -5 gives 0 and passes, while -6 gives -1 and is refused; 2147483647 plus 1 is refused too.
    long long result = static_cast<long long>(_diamondHandler->Value()) + deltaValue;
    if (result < 0 || result > std::numeric_limits<int>::max()) {
        engine::Log::Error(
            fmt::format("[StoryDiamondCountUI] {} diamonds and a change of {}: refused",
                        _diamondHandler->Value(), deltaValue));
        return false;
    }
    _diamondHandler->SetValue(static_cast<int>(result));
    return true;
}

void StoryDiamondCountUI::ChangeValue(int remainingDiamondsCount) {
    _textPunchTween.Restart();
    _counterTweener.Retarget(remainingDiamondsCount);
}

void StoryDiamondCountUI::OnDestroy() {
    ChapterPort& port = ChapterPort::Of(GetEngine());
    // Another counter may have registered itself since, and its entry must stay.
    if (port.diamondCounter == this) {
        port.diamondCounter = nullptr;
    }
    _change.Reset();
    // The count's callbacks capture this object, so the tween must not outlive it.
    _counterTweener.Kill();
    _showTween.Kill();
    _textPunchTween.Kill();
}

}  // namespace talebound
