/*
 * Drives a two-state control with two reusable tweens, one for the knob's position and one for the
 * body's colour. Init builds both paused and puts the widgets straight into the given state; later
 * calls only retarget those tweens, so Init has to run before a toggle or a theme refresh can
 * animate. The active colour is looked up again from the stored theme number in each of these
 * paths.
 */
#include "game/ui/themes/Switch.h"

#include "engine/core/Node.h"
#include "engine/tween/EngineTweens.h"
#include "engine/tween/TweenManager.h"
#include "game/ui/themes/ThemeState.h"

namespace talebound {

void Switch::CheckCurrentTheme() {
    switch (ThemeState::StoredTheme(0)) {
        case 0:
            _activeColor = activeColorLight;
            break;
        case 1:
            _activeColor = activeColorDark;
            break;
        default:
            break;  // a number that names no theme keeps the colour it had
    }
}

engine::Vec2 Switch::KnobTarget(const engine::Handle<engine::Node>& mark) const {
    return mark ? mark->Rect().anchoredPosition : engine::Vec2{0, 0};
}

void Switch::Init(bool isOn) {
    CheckCurrentTheme();
    auto& tweens = engine::TweensOf(GetEngine());
    // Init may run more than once: the earlier tweens are ended first, so that they do not write
    // to the same widgets as the new ones.
    _moveTweener.Kill();
    _colorTweener.Kill();
    // The lambdas copy the handle instead of capturing this switch, and test it on each call: a
    // knob that has gone reads as (0, 0) and is not written.
    engine::Handle<engine::Node> knob = switcherRound;
    _moveTweener = tweens
                       .To(
                           [knob] {
                               return knob ? knob->Rect().anchoredPosition : engine::Vec2{0, 0};
                           },
                           [knob](engine::Vec2 p) {
                               if (knob) {
                                   knob->Rect().anchoredPosition = p;
                               }
                           },
                           KnobTarget(rightPosition), duration)
                       .SetEase(engine::Ease::OutCubic)
                       .Keep()
                       .Pause();
    engine::Handle<engine::ui::Image> image = body;
    _colorTweener = tweens
                        .To([image] { return image ? image->color : engine::Color{}; },
                            [image](engine::Color c) {
                                if (image) {
                                    image->color = c;
                                }
                            },
                            _activeColor, duration)
                        .Keep()
                        .Pause();
    if (auto* node = switcherRound.Get()) {
        node->Rect().anchoredPosition = KnobTarget(isOn ? rightPosition : leftPosition);
    }
    if (auto* image = body.Get()) {
        image->color = isOn ? _activeColor : inactiveColor;
    }
    _isEnabled = isOn;
}

void Switch::ChangeBodyColor() {
    CheckCurrentTheme();
    // A switch that is off only has its active colour updated; the next toggle to on fades to it.
    if (_isEnabled) {
        _colorTweener.Retarget(_activeColor);
    }
}

void Switch::Toggle() {
    ChangeBodyColor();
    if (_isEnabled) {
        _moveTweener.Retarget(KnobTarget(leftPosition));
        _colorTweener.Retarget(inactiveColor);
    } else {
        _moveTweener.Retarget(KnobTarget(rightPosition));
        _colorTweener.Retarget(_activeColor);
    }
    // Flipped before the event is raised, so a listener that calls IsOn sees the same new state it
    // is passed.
    _isEnabled = !_isEnabled;
    OnChangeValue.Raise(_isEnabled);
}

void Switch::OnPointerClick(engine::ui::PointerEventData& /*e*/) {
    Toggle();
}

void Switch::OnDestroy() {
    _moveTweener.Kill();
    _colorTweener.Kill();
}

}  // namespace talebound
