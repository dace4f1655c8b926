/*
 * Loads transition settings and runs the full-screen fade as a routine on a component. Awake makes
 * a hidden overlay node; Run checks the request and starts Play, which fades the overlay in, calls
 * the cut action, and fades it out again. The _running flag is shared by all of them: it refuses
 * overlapping requests and also decides, through SetCover, whether the overlay is active. It must
 * therefore be changed before SetCover is called.
 */
#include "engine/ui/SceneTransition.h"

#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/LiveInstance.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui {

Result<TransitionSettings> TransitionSettings::Load(std::string_view path) {
    auto* engine = Engine::CurrentOrNull();
    std::filesystem::path root =
        engine != nullptr ? engine->ContentDir() : std::filesystem::path(".");
    std::ifstream in(root / std::string(path));
    if (!in) {
        return Error{fmt::format("{}: cannot open the transition settings", path)};
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    // With exceptions turned off, malformed text yields a discarded value, which fails the object
    // check below like any other non-object.
    auto j = nlohmann::json::parse(buffer.str(), nullptr, false);
    if (!j.is_object()) {
        return Error{fmt::format("{}: not a JSON object", path)};
    }
    TransitionSettings s;
    for (const char* key : {"coverTime", "uncoverTime"}) {
        if (auto it = j.find(key); it != j.end()) {
            if (!it->is_number() || it->get<double>() < 0) {
                return Error{
                    fmt::format("{}: {}: expected a number of seconds, not below 0", path, key)};
            }
            (std::string_view(key) == "coverTime" ? s.coverTime : s.uncoverTime) =
                it->get<double>();
        }
    }
    if (auto it = j.find("color"); it != j.end()) {
        std::string hex = it->is_string() ? it->get<std::string>() : "";
        // Alpha starts opaque and stays so for the seven-character form: "#FF8000" reads three
        // values and gives about (1, 0.5, 0, 1).
        unsigned r = 0, g = 0, b = 0, a = 255;
        int n = 0;
        if (hex.size() == 7 || hex.size() == 9) {
            n = std::sscanf(hex.c_str(), "#%02x%02x%02x%02x", &r, &g, &b, &a);
        }
        if (n < 3) {
            return Error{fmt::format("{}: color: expected \"#RRGGBB\" or \"#RRGGBBAA\"", path)};
        }
        s.color = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    return s;
}

SceneTransition* SceneTransition::Instance() {
    return LiveInstance<SceneTransition>::In(Engine::CurrentOrNull());
}

SceneTransition* SceneTransition::Instance(const Engine& engine) {
    return LiveInstance<SceneTransition>::In(&engine);
}

void SceneTransition::Awake() {
    if (auto* live = Instance(GetEngine()); live != nullptr && live != this) {
        Log::Warning(
            "[SceneTransition]: a second transition component was created; the newest one is "
            "used.");
    }
    LiveInstance<SceneTransition>::Set(GetEngine(), *this);
    Node& overlay = GetEngine().CreateRoot("SceneTransitionOverlay");
    // The overlay is a root of its own and must outlast a scene load made by the cut action, or
    // the cover would vanish halfway.
    overlay.SetSurvivesSceneLoad(true);
    overlay.Rect().Stretch();
    auto& image = overlay.AddComponent<Image>();
    image.color = Color::Clear();
    overlay.SetActive(false);
    _overlay = &overlay;
    if (auto* ui = GetEngine().Find<UiSystem>()) {
        ui->AddTopLayer(overlay);
    }
}

void SceneTransition::OnDisable() {
    // Its routine stops with it; a later request must not be refused for a transition that
    // can never finish.
    if (_running) {
        _running = false;
        SetCover(TransitionSettings{}, 0);
    }
}

void SceneTransition::OnDestroy() {
    LiveInstance<SceneTransition>::Forget(GetEngine(), *this);
    // The overlay is not a child of this component's node, so it has to be destroyed separately,
    // if it still exists.
    if (auto* overlay = _overlay.Get()) {
        GetEngine().Destroy(*overlay);
    }
}

// Returns true once the routine is started. A refused request returns false, and neither action is
// called.
bool SceneTransition::Run(const TransitionSettings* settings, double cutDelay,
                          std::function<void()> cutAction, std::function<void()> completeAction) {
    if (settings == nullptr) {
        Log::Error("[SceneTransition]: no transition settings were given; the request is dropped.");
        return false;
    }
    if (_running) {
        Log::Error("[SceneTransition]: a transition is already running; the request is dropped.");
        return false;
    }
    if (!IsActiveAndEnabled()) {
        Log::Error(
            "[SceneTransition]: the transition component is inactive; the request is dropped.");
        return false;
    }
    // Set before the routine starts, because its first SetCover shows the overlay only while this
    // is true.
    _running = true;
    // Play takes the settings by value, so the caller's object need not outlive this call.
    StartRoutine(Play(*settings, cutDelay, std::move(cutAction), std::move(completeAction)));
    return true;
}

void SceneTransition::SetCover(const TransitionSettings& settings, float cover) {
    _cover = cover;
    if (auto* overlay = _overlay.Get()) {
        overlay->SetActive(_running);
        if (auto* image = overlay->GetComponent<Image>()) {
            image->color = settings.color;
            // Cover scales the colour's own alpha: an alpha of 0.5 at cover 0.5 draws at 0.25.
            image->color.a = settings.color.a * cover;
        }
    }
}

// The settings are held by reference across frames; they live in Play's frame, which waits for
// this routine to end.
Routine SceneTransition::Fade(const TransitionSettings& settings, float from, float to,
                              double seconds) {
    Micros start = GetEngine().GetClock().RealSinceStart();
    Micros length = SecondsToMicros(seconds);
    SetCover(settings, from);
    while (true) {
        Micros passed = GetEngine().GetClock().RealSinceStart() - start;
        // A length of zero leaves here at once, without waiting a frame and before the division
        // below.
        if (passed >= length) {
            break;
        }
        // Progress comes from elapsed time and not from a frame count: 0.1 s into a 0.4 s fade
        // from 0 to 1 gives a cover of 0.25.
        SetCover(settings, Lerp(from, to, static_cast<float>(passed) / static_cast<float>(length)));
        co_await NextFrame();
    }
    // The loop ends at or past the full length, so the exact end value is set here.
    SetCover(settings, to);
}

Routine SceneTransition::Play(TransitionSettings settings, double cutDelay,
                              std::function<void()> cutAction,
                              std::function<void()> completeAction) {
    // The overlay takes taps while it shows, so nothing below is pressed mid-transition.
    if (auto* ui = UiSystem::Find(); ui != nullptr && _overlay) {
        // Awake adds the overlay only if a UiSystem exists by then; this covers one that appeared
        // later.
        ui->AddTopLayer(*_overlay);
    }
    co_await Fade(settings, 0, 1, settings.coverTime);
    // The screen is fully covered here, so changes made by the action are hidden by an opaque
    // colour.
    if (cutAction)
        cutAction();
    if (cutDelay > 0) {
        co_await WaitForSecondsRealtime(cutDelay);
    }
    co_await Fade(settings, 1, 0, settings.uncoverTime);
    // Cleared before the completion action, so that SetCover hides the overlay and the action may
    // itself start another transition.
    _running = false;
    SetCover(settings, 0);
    if (completeAction)
        completeAction();
}

}  // namespace engine::ui
