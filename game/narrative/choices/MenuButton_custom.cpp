/*
 * Switches one option button between a plain and a paid look and fades it in whenever it is
 * enabled. The menu dialog picks the mode for each option and later reads the price back to decide
 * whether a click costs anything. The fade is a single tween, built once and restarted on each
 * enable.
 */
#include "game/narrative/choices/MenuButton_custom.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/tween/EngineTweens.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

namespace talebound {

void MenuButton_custom::Awake() {
    BuildFade();
}

void MenuButton_custom::BuildFade() {
    engine::ui::CanvasGroup* group = canvasGroup.Get();
    // Awake and OnEnable both call this; an existing tween is kept, and without a canvas group
    // there is nothing to fade.
    if (group == nullptr || _fadeTween) {
        return;
    }
    engine::Handle<engine::ui::CanvasGroup> target(group);
    // Runs alpha from 0 to 1 over fadeTime seconds and starts paused, leaving the start to
    // OnEnable.
    _fadeTween =
        engine::Tweens::Fade(
            engine::TweensOf(GetEngine()), [target] { return target ? target->alpha : 0.0f; },
            [target](float a) {
                if (target) {
                    target->alpha = a;
                }
            },
            1.0f, fadeTime, group)
            .From(0.0f)
            .Keep()
            .Pause();
}

void MenuButton_custom::OnEnable() {
    BuildFade();
    if (auto* group = canvasGroup.Get()) {
        group->alpha = 0;
    }
    _fadeTween.Restart();
}

void MenuButton_custom::SetSimpleMode() {
    if (auto* label = textTransform.Get(); label != nullptr && idleTextPosition) {
        SetRectTransform(*label, *idleTextPosition);
    }
    // Buttons are reused between menus, so everything a paid option set must be undone here. The
    // -1 makes ButtonClick treat the option as free.
    _diamondsCount = -1;
    if (auto* badge = cristalModeGO.Get()) {
        badge->SetActive(false);
    }
    if (auto* cover = noManeyBlockGO.Get()) {
        cover->SetActive(false);
    }
}

void MenuButton_custom::SetCristalMode(int requireDiamonds, int currentDiamond,
                                       const std::string& id) {
    _id = id;
    if (auto* label = textTransform.Get(); label != nullptr && diamondTextPosition) {
        SetRectTransform(*label, *diamondTextPosition);
    }
    _diamondsCount = requireDiamonds;
    if (auto* cover = noManeyBlockGO.Get()) {
        // Having exactly the price is enough: at price 15 the cover shows for 14 diamonds and not
        // for 15.
        cover->SetActive(currentDiamond < requireDiamonds);
    }
    if (auto* badge = cristalModeGO.Get()) {
        badge->SetActive(true);
    }
    if (auto* price = cristallsCountText.Get()) {
        price->SetText(std::to_string(requireDiamonds));
    }
}

void MenuButton_custom::SetRectTransform(engine::Node& target, const engine::Node& from) {
    const engine::RectTransform& source = from.Rect();
    engine::RectTransform& rect = target.Rect();
    rect.anchorMin = source.anchorMin;
    rect.anchorMax = source.anchorMax;
    rect.pivot = source.pivot;
    rect.anchoredPosition = source.anchoredPosition;
    rect.sizeDelta = source.sizeDelta;
}

void MenuButton_custom::OnDestroy() {
    _fadeTween.Kill();
}

}  // namespace talebound
