#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"
#include "game/character/presenter/Stat.h"

namespace talebound {

// One row of the stats screen: a stat's name and its current value.
class StatHandler : public engine::Component {
public:
    engine::Handle<engine::ui::Text> statName;
    engine::Handle<engine::ui::Text> statValue;

    void Init(const Stat& stat);
};

}  // namespace talebound
