#pragma once

#include <string>

#include "engine/core/Math.h"

namespace talebound {

enum class CurrencyType { Diamond = 0, Cards = 1 };

// One reward of the daily tracks: what it pays and how its icon looks.
struct RewardEntry {
    CurrencyType currency = CurrencyType::Diamond;
    int amount = 0;
    std::string picture;
    engine::Color color = engine::Color::White();
};

}  // namespace talebound
