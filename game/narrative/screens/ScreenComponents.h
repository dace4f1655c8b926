#pragma once

namespace engine::ui {
class PrefabLoader;
}

namespace talebound {

// Makes the stats and end screen component types known to prefabs.
void RegisterScreenComponents(engine::ui::PrefabLoader& loader);

}  // namespace talebound
