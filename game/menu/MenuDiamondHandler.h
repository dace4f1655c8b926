#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"
#include "game/menu/CounterAnimation.h"

namespace talebound {

class IntegerHandler;

// The menu's diamond counter: punches and counts on every change of the player's diamonds.
class MenuDiamondHandler final : public engine::Component {
public:
    engine::Handle<engine::ui::Text> diamondsCount;

    void Init(IntegerHandler& diamondHandler);
    void ChangeValue(int remainingDiamondsCount);
    const CounterAnimation& Counter() const { return _counter; }

private:
    IntegerHandler* _diamondHandler = nullptr;
    CounterAnimation _counter;
    engine::Subscription _changeSubscription;
};

}  // namespace talebound
