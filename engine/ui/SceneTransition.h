#pragma once

#include <functional>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Result.h"

namespace engine::ui {

// The look and timing of the full-screen transition: a full-screen colour faded in over
// coverTime and out over uncoverTime, in seconds of real time.
struct TransitionSettings {
    Color color = Color::Black();
    double coverTime = 0.35;
    double uncoverTime = 0.35;

    // Reads {"color": "#RRGGBB", "coverTime": s, "uncoverTime": s} from a file under the
    // content root; absent fields keep these defaults.
    static Result<TransitionSettings> Load(std::string_view path);
};

// The single full-screen transition: for one request it covers the screen, runs the cut action,
// waits the cut delay, uncovers, and then runs the completion action; all in real time, so a
// paused game (time scale 0) still transitions. A request without settings or while one runs is
// refused with an error in the log and its actions never run. Put it on a node that survives
// scene loads when the cut action loads a scene.
class SceneTransition final : public Component {
public:
    // The live instance (the last one awoken) of the current engine, or of `engine`; or nullptr.
    static SceneTransition* Instance();
    static SceneTransition* Instance(const Engine& engine);

    bool Run(const TransitionSettings* settings, double cutDelay, std::function<void()> cutAction,
             std::function<void()> completeAction);
    bool IsRunning() const { return _running; }
    // How much the overlay covers the screen now, 0 to 1.
    float Cover() const { return _cover; }
    Node* Overlay() const { return _overlay.Get(); }

protected:
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    Routine Play(TransitionSettings settings, double cutDelay, std::function<void()> cutAction,
                 std::function<void()> completeAction);
    Routine Fade(const TransitionSettings& settings, float from, float to, double seconds);
    void SetCover(const TransitionSettings& settings, float cover);

    bool _running = false;
    float _cover = 0;
    Handle<Node> _overlay;
};

}  // namespace engine::ui
