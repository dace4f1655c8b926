#pragma once

namespace engine::ui {
class PrefabLoader;
}

namespace talebound {

// Makes the choice menu's component types (the menu dialog and its option buttons) known to
// prefabs.
void RegisterChoiceComponents(engine::ui::PrefabLoader& loader);

}  // namespace talebound
