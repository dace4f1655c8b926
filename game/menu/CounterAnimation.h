#pragma once

#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "engine/tween/ValueTween.h"
#include "engine/ui/Text.h"

namespace engine {
class TweenManager;
}

namespace talebound {

// The counters' reaction to a new value: the text punches its scale and the shown number counts
// to the new value. Both tweens are built once, kept paused, and restarted for every change.
class CounterAnimation {
public:
    static constexpr double PunchSeconds = 0.3;
    static constexpr double CountSeconds = 0.5;

    // Shows `value` at once and prepares the tweens (none without a tween manager).
    void Prepare(engine::TweenManager* tweens, engine::Handle<engine::ui::Text> text, int value);
    // Punches and counts from the shown value to `value`.
    void Show(int value);
    int Shown() const { return _shown; }

private:
    void Write(int value);

    engine::Handle<engine::ui::Text> _text;
    int _shown = 0;
    engine::Tween _textPunchTween;
    engine::ValueTween<int> _counterTweener;
};

}  // namespace talebound
