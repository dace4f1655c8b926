/*
 * Builds a complete game inside the calling process and steps it frame by frame on a virtual clock
 * moved by hand. The constructor creates a temporary data directory, then the engine, its
 * services, the UI, the cloud and, if asked to draw, the frontend. Start registers the scenes
 * before loading the first, so it has to come before any wait for the menu. Frame does the
 * stepping, and FramesUntil repeats it until a condition such as MenuInteractive holds.
 */
#include "bench/game/HeadlessGame.h"

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/frontend/Frontend.h"
#include "engine/runtime/StandardServices.h"
#include "engine/ui/SceneTransition.h"
#include "engine/ui/UiSystem.h"
#include "game/core/shell/GameManager.h"
#include "game/core/shell/GameScenes.h"
#include "game/core/shell/UIController.h"
#include "game/ui/localization/UILocalizationManager.h"
#include "services/clouddb/CloudServices.h"

namespace bench_game {

namespace {

std::filesystem::path NewDataDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tb-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the pattern itself becomes the new directory's path.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a data directory");
    }
    return pattern;
}

}  // namespace

HeadlessGame::HeadlessGame(bool draw) : _dataDir(NewDataDir()) {
    engine::Log::SetTerminalOutput(false);
    auto clock = std::make_unique<engine::VirtualClock>();
    // The engine takes ownership of the clock; this plain pointer lets Frame advance it and is
    // valid only while the engine lives.
    _clock = clock.get();
    engine::Engine::Options options;
    options.dataDir = _dataDir;
    options.contentDir = TB_ASSETS_DIR;
    options.targetFrameRate = 30;
    _engine = std::make_unique<engine::Engine>(std::move(clock), options);
    if (auto status = engine::InstallStandardServices(*_engine); !status.Ok()) {
        throw std::runtime_error(status.Message());
    }
    engine::ui::UiSystem::Install(*_engine);
    auto cloud = services::MakeCloudServices("embedded", _dataDir, _engine->MainQueue());
    if (!cloud.Ok()) {
        throw std::runtime_error(cloud.Message());
    }
    _engine->Provide<services::CloudServices>(
        std::make_unique<services::CloudServices>(std::move(cloud.Value())));
    if (draw) {
        auto frontend = engine::Frontend::Install(*_engine, {true, 540, 960, TB_ASSETS_DIR});
        if (!frontend.Ok()) {
            throw std::runtime_error(frontend.Message());
        }
        _frontend = std::move(frontend.Value());
    }
    talebound::UILocalizationManager::SystemLanguage() = [] { return std::string("en"); };
}

HeadlessGame::~HeadlessGame() {
    // Members would otherwise be destroyed in reverse order, frontend first; the explicit resets
    // take the engine down before it. The directory goes last, and the error code keeps a failed
    // removal from throwing out of the destructor.
    _engine.reset();
    _frontend.reset();
    std::error_code ignored;
    std::filesystem::remove_all(_dataDir, ignored);
}

void HeadlessGame::Start() {
    talebound::RegisterGameScenes(*_engine);
    _engine->LoadSceneNow(talebound::StartSceneIndex);
}

void HeadlessGame::Frame() {
    // Subtracting two rounded-down totals keeps the rounding from adding up: the steps run 33333,
    // 33333, 33334 microseconds, so 30 frames make exactly one second.
    engine::Micros before = _frames * 1'000'000 / 30;
    engine::Micros after = (_frames + 1) * 1'000'000 / 30;
    ++_frames;
    _clock->Advance(after - before);
    _engine->Step();
}

bool HeadlessGame::FramesUntil(const std::function<bool()>& done, double realSeconds) {
    // Frames spin while worker threads read files, as in the headless program, so the limit is
    // on the real clock.
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(realSeconds));
    // The condition is tested before the deadline, so one that already holds costs no frame, and
    // one met by a late frame still counts.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        Frame();
    }
    return true;
}

bool HeadlessGame::MenuInteractive() {
    auto* manager = talebound::GameManager::Inst();
    if (manager == nullptr || !manager->IsLoaded()) {
        return false;
    }
    auto* transition = engine::ui::SceneTransition::Instance();
    return transition == nullptr || !transition->IsRunning();
}

}  // namespace bench_game
