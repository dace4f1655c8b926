#pragma once

namespace engine::ui {
class PrefabLoader;
}

namespace talebound {

// Makes the story scene's component types known to prefabs: the chapter's controller, interface
// and stage, the dialogs and screens, the heroine's presenter, and the runtime's flowchart and
// dialog views. Registering twice replaces the same entries.
void RegisterStoryComponents(engine::ui::PrefabLoader& loader);

}  // namespace talebound
