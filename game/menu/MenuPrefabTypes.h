#pragma once

namespace engine::ui {
class PrefabLoader;
}

namespace talebound {

// Lets prefabs hold MainMenu, StoryUIHandler, StoryPreViewPage and ButtonPunch. Registering twice
// is harmless.
void RegisterMenuPrefabTypes(engine::ui::PrefabLoader& loader);

}  // namespace talebound
