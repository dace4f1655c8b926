// The headless game's start-up to the menu and one frame of a story scene.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/game/HeadlessGame.h"
#include "engine/core/Canvas.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/flow/SayDialog.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Accessibility.h"
#include "engine/ui/Button.h"
#include "engine/ui/SceneTransition.h"
#include "engine/ui/UiSystem.h"
#include "game/character/presenter/MainCharacterController.h"
#include "game/core/shell/GameManager.h"
#include "game/core/shell/StoryTransitionScreen.h"
#include "game/core/shell/UIController.h"
#include "game/menu/MainMenu.h"
#include "game/menu/StoryPreViewPage.h"
#include "game/story/catalogue/StoriesCollectList.h"
#include "game/story/catalogue/StoryDataInfo.h"
#include "game/story/controller/StoryController.h"

namespace {

using bench_game::HeadlessGame;
using talebound::GameManager;

// What the UI's frame asks of the renderer: its commands, its layers, and the area its pictures
// and fills cover (clipped to the canvas) in canvases.
void CountDrawing(benchmark::State& state) {
    const auto& list = engine::ui::UiSystem::Find()->Frame();
    double covered = 0;
    int layers = 0;
    int images = 0;
    for (const auto& c : list.Commands()) {
        using Kind = engine::DrawCommand::Kind;
        if (c.kind == Kind::BeginLayer) {
            ++layers;
        }
        if (c.kind == Kind::Image || c.kind == Kind::CutOut) {
            ++images;
        }
        if (c.kind == Kind::Rect || c.kind == Kind::Gradient || c.kind == Kind::Image ||
            c.kind == Kind::CutOut) {
            double w = std::clamp<double>(c.rect.x + c.rect.width, 0, engine::CanvasWidth) -
                       std::clamp<double>(c.rect.x, 0, engine::CanvasWidth);
            double h = std::clamp<double>(c.rect.y + c.rect.height, 0, engine::CanvasHeight) -
                       std::clamp<double>(c.rect.y, 0, engine::CanvasHeight);
            covered += std::max(0.0, w) * std::max(0.0, h);
        }
    }
    state.counters["commands"] = static_cast<double>(list.Commands().size());
    state.counters["images"] = images;
    state.counters["layers"] = layers;
    state.counters["canvases_filled"] =
        covered / (double{engine::CanvasWidth} * engine::CanvasHeight);
}

// From a fresh device to the interactive main menu: the engine and its services, the embedded
// cloud, the headless renderer, the start scene, the catalogue and every story's progress, every
// frame drawn. Game-time waits of the loading cost only the frames that pass them.
// Argument 1: drawn by the headless renderer, as the program runs; 0: not drawn, which leaves the
// game's own work.
void BM_ColdStartToMenu(benchmark::State& state) {
    long long frames = 0;
    double setupSeconds = 0;
    double firstFrameSeconds = 0;
    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::time_point from) {
        return std::chrono::duration<double>(Clock::now() - from).count();
    };
    for (auto _ : state) {
        auto started = Clock::now();
        auto game = std::make_unique<HeadlessGame>(state.range(0) != 0);
        setupSeconds += seconds(started);
        game->Start();
        auto first = Clock::now();
        game->Frame();
        firstFrameSeconds += seconds(first);
        if (!game->FramesUntil([&] { return game->MenuInteractive(); })) {
            state.SkipWithError("the menu did not open");
            break;
        }
        state.PauseTiming();
        if (state.range(0) != 0) {
            CountDrawing(state);
        }
        frames += static_cast<long long>(game->Engine().Time().frame);
        game.reset();
        state.ResumeTiming();
    }
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    // The engine, services, cloud and renderer before the start scene; the start scene's first
    // frame.
    state.counters["setup_ms"] =
        benchmark::Counter(setupSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["first_frame_ms"] =
        benchmark::Counter(firstFrameSeconds * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ColdStartToMenu)
    ->ArgName("drawn")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// The say dialog of the open chapter that is typing a line, if any.
engine::flow::SayDialog* WritingDialog() {
    for (const auto& root : engine::Engine::Current().Roots()) {
        for (auto* dialog : root->GetComponentsInChildren<engine::flow::SayDialog>()) {
            if (dialog->GetNode().ActiveInHierarchy() && dialog->IsWriting()) {
                return dialog;
            }
        }
    }
    return nullptr;
}

// One frame of The Night Archive's first chapter: the street behind, the heroine (skin, makeup,
// dress and hair layers), a say dialog typing its line, the diamond counter; drawn by the
// headless renderer. When the line is typed out it is said again, outside the timing. Argument 0
// hides the heroine.
void BM_StorySceneFrame(benchmark::State& state) {
    HeadlessGame game;
    game.Start();
    if (!game.FramesUntil([&] { return game.MenuInteractive(); })) {
        state.SkipWithError("the menu did not open");
        return;
    }
    auto& manager = *GameManager::Inst();
    auto story = manager.StoriesList()->StoryInfos().front();
    auto& page = *manager.UIController()->MainMenu()->storyPreviewPage;
    page.Show(story);
    page.cardPlayButton->Press();
    auto& loading = *manager.UIController()->storyTransitionScreen;
    bool playing = game.FramesUntil([&] {
        auto* transition = engine::ui::SceneTransition::Instance();
        return talebound::StoryController::IsLoaded() && !loading.IsShown() &&
               (transition == nullptr || !transition->IsRunning());
    });
    // The opening line stands in the middle until a tap; the say dialog takes the next one.
    engine::flow::SayDialog* dialog = nullptr;
    for (int tap = 0; playing && dialog == nullptr && tap < 10; ++tap) {
        (void)engine::ui::Accessibility::Tap(*engine::ui::UiSystem::Find(), "ClickArea");
        for (int i = 0; i < 45 && dialog == nullptr; ++i) {
            game.Frame();
            dialog = WritingDialog();
        }
    }
    if (!playing || dialog == nullptr) {
        state.SkipWithError(playing ? "no say line typed" : "the chapter did not open");
        return;
    }
    // The line as typed out, to be said again while frames are timed.
    game.FramesUntil([&] { return !dialog->IsWriting(); }, 30);
    std::string line = dialog->VisibleText();
    dialog->Say(line, true, true, false, false, false, "", {});
    long long restarts = 0;
    if (state.range(0) == 0) {
        // Without the heroine: what her five full-body layers cost the frame.
        for (const auto& root : engine::Engine::Current().Roots()) {
            for (auto* heroine :
                 root->GetComponentsInChildren<talebound::MainCharacterController>()) {
                heroine->GetNode().SetActive(false);
            }
        }
    }
    for (auto _ : state) {
        game.Frame();
        if (!dialog->IsWriting()) {
            state.PauseTiming();
            dialog->Say(line, true, true, false, false, false, "", {});
            ++restarts;
            state.ResumeTiming();
        }
    }
    state.counters["line_restarts"] = static_cast<double>(restarts);
    CountDrawing(state);
}
BENCHMARK(BM_StorySceneFrame)->ArgName("heroine")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {
// The frame of an empty screen: what the headless renderer costs before anything is drawn.
void BM_EmptyFrame(benchmark::State& state) {
    bench_game::HeadlessGame game;
    for (auto _ : state) {
        game.Frame();
    }
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);
}  // namespace
