/*
 * Keeps the menu's diamond counter in step with the player's diamonds: Init prepares the counter
 * with the current value, and every later change reaches it through the subscription to
 * ChangeValue.
 */
#include "game/menu/MenuDiamondHandler.h"

#include "engine/core/Engine.h"
#include "engine/tween/TweenManager.h"
#include "game/data/IntegerHandler.h"

namespace talebound {

void MenuDiamondHandler::Init(IntegerHandler& diamondHandler) {
    _diamondHandler = &diamondHandler;
    _changeSubscription =
        _diamondHandler->OnChangeValue.Subscribe([this](int value) { ChangeValue(value); });
    _counter.Prepare(GetEngine().Find<engine::TweenManager>(), diamondsCount,
                     _diamondHandler->Value());
}

void MenuDiamondHandler::ChangeValue(int remainingDiamondsCount) {
    _counter.Show(remainingDiamondsCount);
}

}  // namespace talebound
