#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "engine/tween/ValueTween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "game/data/IntegerHandler.h"
#include "game/narrative/choices/ChapterPort.h"

namespace talebound {

// The chapter's diamond counter. It shows the player's diamond resource, never a copy of its
// own: every change of the resource punches the number and counts it to the new value.
class StoryDiamondCountUI : public engine::Component, public DiamondCounter {
public:
    // Configured.
    engine::Handle<engine::ui::Text> diamondsCount;
    engine::Handle<engine::ui::CanvasGroup> canvasGroup;
    // The counter's home parent, where Stash puts it back.
    engine::Handle<engine::Node> _startTransform;

    void Init(IntegerHandler& diamonds);
    // Fades the counter in under `parentPosition`; shown elsewhere, it moves and fades in again.
    void Show(engine::Node& parentPosition) override;
    void Hide() override { SetShow(false); }
    void SetShow(bool show);
    void Stash() override;
    int GetDiamondCount() const override;
    // The resource never goes below zero: a change that would take it there is refused (false).
    bool ChangeDiamond(int deltaValue) override;
    void ChangeValue(int remainingDiamondsCount);

    int CurrentVisibleValue() const { return _currentVisibleValue; }
    bool IsShown() const { return _isShow; }

protected:
    void OnDestroy() override;

private:
    void WriteNumber(int value);

    IntegerHandler* _diamondHandler = nullptr;
    int _currentVisibleValue = 0;
    engine::ValueTween<int> _counterTweener;
    engine::ValueTween<float> _showTween;
    engine::Tween _textPunchTween;
    bool _isShow = false;
    // The resource lives for the whole run; the counter does not.
    engine::Subscription _change;
};

}  // namespace talebound
