#pragma once

namespace engine::ui {
class PrefabLoader;
}

namespace talebound {

// Lets prefabs hold DailyRewards, DailyRewardController, BonusesMenu and BonusButton.
// Registering twice is harmless.
void RegisterRewardsPrefabTypes(engine::ui::PrefabLoader& loader);

}  // namespace talebound
