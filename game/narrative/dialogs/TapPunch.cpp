#include "game/narrative/dialogs/TapPunch.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/tween/EngineTweens.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"

namespace talebound {

void TapPunch::Awake() {
    if (auto* button = GetNode().GetComponent<engine::ui::Button>()) {
        _click = button->OnClick.Subscribe([this] { Punch(); });
    }
}

void TapPunch::Punch() {
    // A punch still running is finished first, so punches never add up to a lasting scale.
    _punch.Complete();
    _punch = engine::Tweens::PunchScale(engine::TweensOf(GetEngine()), GetNode(),
                                        {strength, strength, 0}, seconds, 2, 1);
}

void TapPunch::OnDestroy() {
    _punch.Kill();
}

}  // namespace talebound
