#include "game/menu/ButtonPunch.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"

namespace talebound {

void ButtonPunch::OnEnable() {
    if (auto* button = GetNode().GetComponent<engine::ui::Button>()) {
        _click = button->OnClick.Subscribe([this] { Punch(); });
    }
}

void ButtonPunch::OnDisable() {
    _click.Reset();
}

void ButtonPunch::Punch() {
    auto* tweens = GetEngine().Find<engine::TweenManager>();
    if (tweens == nullptr) {
        return;
    }
    // A punch still running is finished first, so the button always returns to its rest scale.
    if (_tween) {
        _tween.Complete();
    }
    _tween = engine::Tweens::PunchScale(*tweens, GetNode(), {punch, punch, 0}, seconds, 1, 1);
}

}  // namespace talebound
