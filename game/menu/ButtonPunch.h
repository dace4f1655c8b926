#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/tween/Tween.h"

namespace talebound {

// A tapped button punches its scale: 0.06 over 0.2 s, back to its own scale. Sits beside the
// Button on the same node.
class ButtonPunch final : public engine::Component {
public:
    float punch = 0.06f;
    float seconds = 0.2f;

    void Punch();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Subscription _click;
    engine::Tween _tween;
};

}  // namespace talebound
