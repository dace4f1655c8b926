#include "game/character/screens/ScreenTransition.h"

#include <utility>

#include "engine/ui/SceneTransition.h"

namespace talebound {

void RunBehindTransition(engine::Engine& engine, double cutDelay, std::function<void()> cutAction) {
    static const engine::ui::TransitionSettings settings{{0.08f, 0.067f, 0.12f, 1}, 0.25, 0.25};
    auto* transition = engine::ui::SceneTransition::Instance(engine);
    // A transition is refused only without settings or while one runs, both ruled out here.
    if (transition != nullptr && !transition->IsRunning()) {
        transition->Run(&settings, cutDelay, std::move(cutAction), {});
        return;
    }
    if (cutAction) {
        cutAction();
    }
}

}  // namespace talebound
