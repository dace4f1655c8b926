#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/ValueTween.h"
#include "engine/ui/Button.h"
#include "engine/ui/PointerEvents.h"

namespace talebound {

// The small slide-in menu of a chapter: a tap on its area slides it in, and it slides back
// hideDelay seconds after the last tap. Its buttons leave the story, show the stats and open the
// wardrobe.
class StoryMenuController : public engine::Component, public engine::ui::IPointerDownHandler {
public:
    // Configured.
    engine::Handle<engine::Node> baseMenu;
    engine::Handle<engine::Node> showPosition;
    engine::Handle<engine::Node> hidePosition;
    float hideDelay = 2;
    engine::Handle<engine::ui::Button> backButton;
    engine::Handle<engine::ui::Button> statsButton;
    engine::Handle<engine::ui::Button> itemsButton;

    engine::Event<> OnMainMenuClick;
    engine::Event<> OnShowStatsClick;
    engine::Event<> OnShowItemsChangeScreenClick;

    void Init();
    void ShowMenu(bool show);
    void MainMenuClick();
    void ShowStatsClick();
    void ShowItemsChangeScreenClick();
    // A tap on the menu's area.
    void Tap();

    void OnPointerDown(engine::ui::PointerEventData& e) override;

protected:
    void OnDestroy() override;

private:
    engine::ValueTween<engine::Vec2> _showTweener;
    engine::Sequence _delaySequence;
    engine::Subscription _back;
    engine::Subscription _stats;
    engine::Subscription _items;
};

}  // namespace talebound
