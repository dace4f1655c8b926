#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "game/character/presenter/MainCharacterController.h"
#include "game/narrative/screens/StatHandler.h"

namespace talebound {

// The heroine's visible stats, one row each, on a card whose height follows the number of rows.
class StatsScreen : public engine::Component {
public:
    // Configured.
    engine::Handle<engine::Node> baseStats;
    // A prefab path: one row, with a StatHandler on its root.
    std::string statHandlerPrefab;
    engine::Handle<engine::ui::Button> closeButton;
    engine::Handle<engine::Node> background;
    // The heroine whose stats are shown; the story's interface sets it.
    engine::Handle<MainCharacterController> heroine;

    virtual void Init();
    virtual void Close();
    virtual void Show();
    virtual void Clear();

    bool IsShown() const;
    float BaseSize() const { return baseSize; }
    float AnyStatSize() const { return anyStatSize; }
    const std::vector<engine::Handle<StatHandler>>& Rows() const { return _statHandlers; }

protected:
    float baseSize = 150;
    float anyStatSize = 100;
    std::vector<engine::Handle<StatHandler>> _statHandlers;

private:
    engine::Subscription _close;
};

}  // namespace talebound
