/*
 * Tells the prefab loader how to create the reward components and which prefab fields fill which
 * members. The quoted names are the keys looked up in the prefab, so renaming one, even to correct
 * its spelling, also means changing the prefabs that use it.
 */
#include "game/rewards/RewardsPrefabTypes.h"

#include "engine/ui/PrefabLoader.h"
#include "game/rewards/BonusButton.h"
#include "game/rewards/BonusesMenu.h"
#include "game/rewards/DailyRewardController.h"
#include "game/rewards/DailyRewards.h"

namespace talebound {

void RegisterRewardsPrefabTypes(engine::ui::PrefabLoader& loader) {
    // One name stands for all four, since they are registered together.
    if (loader.IsRegistered("DailyRewardController")) {
        return;
    }
    // No field reader is given here: the calendar's entries come from the reward table, not from
    // the prefab.
    loader.Register<DailyRewards>("DailyRewards");
    // Only these two fields come from the prefab; clampReward is set at run time.
    loader.Register<DailyRewardController>(
        "DailyRewardController", [](DailyRewardController& c, engine::ui::FieldReader& f) {
            f.Ref("dailyRewards", c.dailyRewards);
            f.String("rewardTable", c.rewardTable);
        });
    loader.Register<BonusesMenu>("BonusesMenu", [](BonusesMenu& m, engine::ui::FieldReader& f) {
        f.String("dailyRewardButtonPrefab", m.dailyRewardButtonPrefab);
        f.Ref("baseScreen", m.baseScreen);
        f.Ref("buttonClose", m.buttonClose);
        f.Ref("textTimeDue", m.textTimeDue);
        f.Ref("dailyRewardsGroup", m.dailyRewardsGroup);
        f.Ref("scrollRect", m.scrollRect);
    });
    loader.Register<BonusButton>("BonusButton", [](BonusButton& b, engine::ui::FieldReader& f) {
        f.Ref("clickArea", b.clickArea);
        f.Ref("baseClaimed", b.baseClaimed);
        f.Ref("claimedDayText", b.claimedDayText);
        f.Ref("baseAwailable", b.baseAwailable);
        f.Ref("awailableDayText", b.awailableDayText);
        f.Ref("awailableRewardAmount", b.awailableRewardAmount);
        f.Ref("awailableIcon", b.awailableIcon);
        f.Ref("baseUnawailable", b.baseUnawailable);
        f.Ref("dayText", b.dayText);
        f.Ref("rewardAmount", b.rewardAmount);
        f.Ref("icon", b.icon);
    });
}

}  // namespace talebound
