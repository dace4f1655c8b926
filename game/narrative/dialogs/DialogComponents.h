#pragma once

namespace engine::ui {
class PrefabLoader;
}

namespace talebound {

// Makes the dialog (say, menu, message, name window) and flowchart component types known to
// prefabs.
void RegisterDialogComponents(engine::ui::PrefabLoader& loader);

}  // namespace talebound
