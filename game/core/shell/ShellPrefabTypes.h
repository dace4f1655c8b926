#pragma once

namespace engine::ui {
class PrefabLoader;
}

namespace talebound {

// Lets prefabs hold the shell's components (GameManager, UIController, LogoLoad,
// StoryTransitionScreen, FirebaseController) and the menu's and localisation's ones.
void RegisterShellPrefabTypes(engine::ui::PrefabLoader& loader);

}  // namespace talebound
