#pragma once

namespace engine::ui {
class PrefabLoader;
}

namespace talebound {

// Lets prefabs use SettingsMenu, with the themed controls it is built from. Registering twice is
// harmless.
void RegisterSettingsPrefabTypes(engine::ui::PrefabLoader& loader);

}  // namespace talebound
