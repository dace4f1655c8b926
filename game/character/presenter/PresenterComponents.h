#pragma once

namespace engine::ui {
class PrefabLoader;
}

namespace talebound {

// Makes the heroine presenter's component types known to prefabs.
void RegisterPresenterComponents(engine::ui::PrefabLoader& loader);

}  // namespace talebound
