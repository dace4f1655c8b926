#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "game/menu/CurrencyType.h"

namespace talebound {

// One row of the daily track's table: from `day` of the streak on, `reward` is paid.
struct DailyDiamondBonus {
    int day = 1;
    RewardEntry reward;
};

// The designers' reward data: the daily track's table (ascending by day) and the bonus
// calendar's entries (entry 1 is day 1).
struct RewardTable {
    std::vector<DailyDiamondBonus> daily;
    std::vector<RewardEntry> calendar;

    // Reads {"daily": [{"day", "currency", "amount", "picture", "color"}...], "calendar":
    // [{"currency", "amount", "picture", "color"}...]}; a broken file is an error naming the entry.
    static engine::Result<RewardTable> Parse(const std::string& text);
    static engine::Result<RewardTable> Load(const std::filesystem::path& contentDir,
                                            const std::string& address);
};

}  // namespace talebound
