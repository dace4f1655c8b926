#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/tween/ValueTween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

namespace talebound {

// One option button of the choice menu. A plain option shows its label alone; a paid one makes
// room for the price badge and, when the player has fewer diamonds than the price, shows the
// cover that marks it too expensive. Every time the button becomes active it fades in.
class MenuButton_custom : public engine::Component {  // NOLINT(readability-identifier-naming)
public:
    // Configured.
    engine::Handle<engine::Node> textTransform;
    engine::Handle<engine::Node> idleTextPosition;
    engine::Handle<engine::Node> diamondTextPosition;
    engine::Handle<engine::Node> cristalModeGO;
    engine::Handle<engine::ui::Text> cristallsCountText;
    engine::Handle<engine::ui::CanvasGroup> canvasGroup;
    float fadeTime = 0.7f;
    engine::Handle<engine::Node> noManeyBlockGO;

    // The option's menu identifier (paid options only).
    const std::string& ID() const { return _id; }
    // The price; -1 for a plain option.
    int DiamondsCount() const { return _diamondsCount; }

    void SetSimpleMode();
    void SetCristalMode(int requireDiamonds, int currentDiamond, const std::string& id);
    static void SetRectTransform(engine::Node& target, const engine::Node& from);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void BuildFade();

    std::string _id;
    int _diamondsCount = -1;
    engine::ValueTween<float> _fadeTween;
};

}  // namespace talebound
