#pragma once

namespace engine::ui {
class PrefabLoader;
}

namespace talebound {

// Lets prefabs hold MainMenu, StoryUIHandler and StoryPreViewPage. Registering twice is harmless.
void RegisterMenuPrefabTypes(engine::ui::PrefabLoader& loader);

}  // namespace talebound
