#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/tween/Tween.h"

namespace talebound {

// Punches the scale of the button on its node when it is tapped, the feedback every button of
// the game gives: by `strength` over `seconds`, back to the scale it had.
class TapPunch : public engine::Component {
public:
    float strength = 0.06f;
    float seconds = 0.2f;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Punch();

    engine::Tween _punch;
    engine::Subscription _click;
};

}  // namespace talebound
