#pragma once

namespace engine::ui {
class PrefabLoader;
}

namespace talebound {

// Makes the item screens' component types (the select screen, the wardrobe and its tabs) known to
// prefabs.
void RegisterItemScreenComponents(engine::ui::PrefabLoader& loader);

}  // namespace talebound
