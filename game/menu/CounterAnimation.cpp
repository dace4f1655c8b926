/*
 * Prepare binds a text and builds two paused tweens; Show then replays the punch and aims the
 * count at the new value. Every change of the number passes through Write, which keeps the stored
 * value and the text equal.
 */
#include "game/menu/CounterAnimation.h"

#include <string>

#include "engine/core/Node.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

namespace talebound {

void CounterAnimation::Prepare(engine::TweenManager* tweens, engine::Handle<engine::ui::Text> text,
                               int value) {
    _text = std::move(text);
    Write(value);
    if (tweens == nullptr || !_text) {
        return;
    }
    // Prepare can run again, so earlier tweens are ended before new ones take their place.
    _textPunchTween.Kill();
    _counterTweener.Kill();
    _textPunchTween =
        engine::Tweens::PunchScale(*tweens, _text->GetNode(), {0.4f, 0.2f, 0}, PunchSeconds, 10, 1)
            .Keep()
            .Pause();
    _counterTweener = engine::Tweens::Count(
                          *tweens, [this] { return _shown; }, [this](int v) { Write(v); }, value,
                          CountSeconds, _text.Get())
                          .Keep()
                          .Pause();
}

void CounterAnimation::Show(int value) {
    // Without tweens the number changes at once.
    if (!_textPunchTween || !_counterTweener) {
        Write(value);
        return;
    }
    _textPunchTween.Restart();
    _counterTweener.Retarget(value);
}

void CounterAnimation::Write(int value) {
    _shown = value;
    if (_text) {
        _text->SetText(std::to_string(value));
    }
}

}  // namespace talebound
