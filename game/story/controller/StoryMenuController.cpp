/*
 * Slides a menu between two marker nodes and passes its button clicks on as events. Init builds
 * one move tween and one delay sequence, both paused and kept for reuse. A press shows the menu
 * and restarts the delay, whose callback sends the same tween to the hidden position.
 */
#include "game/story/controller/StoryMenuController.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/tween/EngineTweens.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

namespace talebound {

void StoryMenuController::Init() {
    engine::TweenManager& tweens = engine::TweensOf(GetEngine());
    _showTweener.Kill();
    _delaySequence.Kill();
    engine::Node* menu = baseMenu.Get();
    if (menu != nullptr) {
        engine::Vec2 shown = showPosition ? showPosition->WorldPosition() : menu->WorldPosition();
        _showTweener = engine::Tweens::MoveWorld(tweens, *menu, shown, 0.3)
                           .SetEase(engine::Ease::OutQuad)
                           .Keep()
                           .Pause();
        if (engine::Node* hidden = hidePosition.Get()) {
            // Places the menu at its hidden spot without a slide. Anchored positions depend on
            // parent and anchors, so both nodes need the same ones to match the world position
            // ShowMenu moves to.
            menu->Rect().anchoredPosition = hidden->Rect().anchoredPosition;
        }
    }
    _delaySequence = tweens.NewSequence()
                         .AppendInterval(hideDelay)
                         .AppendCallback([this] { ShowMenu(false); })
                         .SetTarget(*this)
                         .Keep()
                         .Pause();
    if (auto* button = backButton.Get()) {
        _back = button->OnClick.Subscribe([this] { MainMenuClick(); });
    }
    if (auto* button = statsButton.Get()) {
        _stats = button->OnClick.Subscribe([this] { ShowStatsClick(); });
    }
    if (auto* button = itemsButton.Get()) {
        _items = button->OnClick.Subscribe([this] { ShowItemsChangeScreenClick(); });
    }
}

void StoryMenuController::Tap() {
    ShowMenu(true);
    // The wait starts again from zero: with a hideDelay of 2, taps at 0 and 1.5 seconds hide the
    // menu at 3.5.
    _delaySequence.Restart();
}

void StoryMenuController::OnPointerDown(engine::ui::PointerEventData&) {
    Tap();
}

void StoryMenuController::ShowMenu(bool show) {
    engine::Node* target = show ? showPosition.Get() : hidePosition.Get();
    // Without a marker for that direction the menu stays where it is.
    if (target == nullptr) {
        return;
    }
    _showTweener.Retarget(target->WorldPosition());
}

void StoryMenuController::MainMenuClick() {
    OnMainMenuClick.Raise();
}

void StoryMenuController::ShowStatsClick() {
    OnShowStatsClick.Raise();
}

void StoryMenuController::ShowItemsChangeScreenClick() {
    OnShowItemsChangeScreenClick.Raise();
}

void StoryMenuController::OnDestroy() {
    _showTweener.Kill();
    _delaySequence.Kill();
}

}  // namespace talebound
