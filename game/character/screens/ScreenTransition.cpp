#include "game/character/screens/ScreenTransition.h"

#include "engine/ui/SceneTransition.h"

namespace talebound {

void RunBehindTransition(engine::Engine& engine, double cutDelay, std::function<void()> cutAction) {
    static const engine::ui::TransitionSettings settings{{0.08f, 0.067f, 0.12f, 1}, 0.25, 0.25};
    auto* transition = engine::ui::SceneTransition::Instance(engine);
    if (transition != nullptr && !transition->IsRunning() &&
        transition->Run(&settings, cutDelay, cutAction, {})) {
        return;
    }
    if (cutAction) {
        cutAction();
    }
}

}  // namespace talebound
