#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/tween/ValueTween.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"

namespace talebound {

// The animated on/off switch: a tap slides the knob to the other side and fades the body to the
// other state's colour. The active colour follows the stored theme.
class Switch final : public engine::Component, public engine::ui::IPointerClickHandler {
public:
    engine::Handle<engine::ui::Image> body;
    engine::Handle<engine::Node> switcherRound;
    engine::Handle<engine::Node> rightPosition;
    engine::Handle<engine::Node> leftPosition;
    float duration = 0.2f;
    engine::Color activeColorLight{0.416f, 0.239f, 0.863f, 1};
    engine::Color activeColorDark{0.545f, 0.361f, 0.965f, 1};
    engine::Color inactiveColor{0.365f, 0.337f, 0.439f, 1};

    engine::Event<bool> OnChangeValue;

    // Shows the state at once, without animation or event.
    void Init(bool isOn);
    bool IsOn() const { return _isEnabled; }
    engine::Color ActiveColor() const { return _activeColor; }
    // Picks the active colour of the stored theme; a switch that is on fades its body to it.
    void ChangeBodyColor();
    // What a tap does: toggles, animates, raises OnChangeValue with the new state.
    void Toggle();

    void OnPointerClick(engine::ui::PointerEventData& e) override;

protected:
    void OnDestroy() override;

private:
    void CheckCurrentTheme();
    engine::Vec2 KnobTarget(const engine::Handle<engine::Node>& mark) const;

    engine::Color _activeColor{};
    bool _isEnabled = true;
    engine::ValueTween<engine::Vec2> _moveTweener;
    engine::ValueTween<engine::Color> _colorTweener;
};

}  // namespace talebound
