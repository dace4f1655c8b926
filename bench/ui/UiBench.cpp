/*
 * Times the UI system on a menu screen: building a frame, layout, raycasts, paragraph measuring
 * and a complete headless frame. Screen creates an Engine on a virtual clock, installs the
 * UiSystem, builds the node tree and steps once, all outside the timed loops. The paragraph
 * benchmarks set several ways of measuring side by side: ApproxTextMeasurer without fonts, a Text
 * widget, and RenderTextMeasurer over a TextLayout with and without its cache.
 */
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RenderTextMeasurer.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMeasure.h"
#include "engine/ui/UiSystem.h"

namespace {

using namespace engine;
using namespace engine::ui;

// Places a child by its lower-left corner: with both anchors and the pivot at 0,0 the offset
// counts from the parent's lower-left corner and sizeDelta is the full size.
Node& Place(Node& parent, const std::string& name, Rect r) {
    Node& n = parent.AddChild(name);
    n.Rect().anchorMin = n.Rect().anchorMax = n.Rect().pivot = {0, 0};
    n.Rect().anchoredPosition = {r.x, r.y};
    n.Rect().sizeDelta = {r.width, r.height};
    return n;
}

// A menu-like screen of about 200 widgets: a header, a grid of tiles and a vertical scroll list
// of rows (picture, title, subtitle, button), most rows scrolled out of view.
struct Screen {
    Screen() {
        Log::SetTerminalOutput(false);
        Engine::Options options;
        options.dataDir = std::filesystem::temp_directory_path();
        options.contentDir = std::filesystem::path(TB_SOURCE_DIR) / "assets";
        engine = std::make_unique<Engine>(std::make_unique<VirtualClock>(), options);
        ui = &UiSystem::Install(*engine);
        Node& root = engine->CreateRoot("Menu");
        root.Rect().Stretch();
        root.AddComponent<Image>().color = {0.1f, 0.1f, 0.15f, 1};
        Place(root, "Title", {40, 1780, 1000, 100}).AddComponent<Text>().text =
            "<b>Stories</b> for tonight";
        Node& grid = Place(root, "Grid", {0, 1200, 1080, 560});
        auto& g = grid.AddComponent<GridLayoutGroup>();
        // Four columns fit: 4 × 250 + 3 × 10 + 30 of padding is 1060 of the 1080 width, so the 12
        // tiles make three rows.
        g.cellSize = {250, 170};
        g.spacing = {10, 10};
        g.padding = {15, 15, 10, 10};
        for (int i = 0; i < 12; ++i) {
            Node& tile = grid.AddChild("Tile" + std::to_string(i));
            tile.AddComponent<Image>().sprite = "art/engine/panel.svg";
            Node& label = tile.AddChild("Label");
            label.Rect().Stretch();
            label.AddComponent<Text>().text = "Story number " + std::to_string(i);
        }
        Node& list = Place(root, "List", {0, 0, 1080, 1180});
        list.AddComponent<Image>();
        Node& content = list.AddChild("Content");
        // Content spans the list's width and hangs from its top edge; with the pivot at the top, a
        // growing height extends it downwards.
        content.Rect().anchorMin = {0, 1};
        content.Rect().anchorMax = {1, 1};
        content.Rect().pivot = {0.5f, 1};
        content.Rect().sizeDelta = {0, 0};
        auto& v = content.AddComponent<VerticalLayoutGroup>();
        v.spacing = 8;
        v.childControlWidth = true;
        v.childForceExpandWidth = true;
        // Takes the height from the rows: 40 × 140 + 39 × 8 = 5912, about five times the list's
        // 1180, so there is something to scroll.
        content.AddComponent<ContentSizeFitter>().verticalFit =
            ContentSizeFitter::Fit::PreferredSize;
        for (int i = 0; i < 40; ++i) {
            Node& row = content.AddChild("Row" + std::to_string(i));
            row.Rect().sizeDelta = {1080, 140};
            row.AddComponent<Image>().color = {1, 1, 1, 0.1f};
            Place(row, "Picture", {10, 10, 120, 120}).AddComponent<Image>().sprite =
                "art/engine/star.svg";
            Place(row, "Name", {150, 70, 600, 60}).AddComponent<Text>().text =
                "Chapter " + std::to_string(i);
            Place(row, "Line", {150, 10, 600, 50}).AddComponent<Text>().text =
                "A story of choices and consequences";
            Node& button = Place(row, "Read", {820, 30, 220, 80});
            button.AddComponent<Image>().color = {0.2f, 0.4f, 0.9f, 1};
            button.AddComponent<Button>();
        }
        auto& scroll = list.AddComponent<ScrollRect>();
        scroll.content = &content;
        scroll.horizontal = false;
        // One step before any measuring, so the timed passes do not include the engine's first
        // step.
        engine->Step();
    }
    std::unique_ptr<Engine> engine;
    // Points to the system installed in engine, so it is usable only as long as engine lives.
    UiSystem* ui = nullptr;
};

// Counts n itself and its descendants; the tree built in Screen gives 5 + 12 × 2 + 40 × 5 = 229.
int CountNodes(const Node& n) {
    int count = 1;
    for (auto& c : n.Children())
        count += CountNodes(*c);
    return count;
}

// Layout and draw list of the whole screen, as the draw phase does each frame.
void BM_BuildFrame(benchmark::State& state) {
    Screen screen;
    size_t commands = 0;
    for (auto _ : state) {
        commands = screen.ui->BuildFrame().Commands().size();
        benchmark::DoNotOptimize(commands);
    }
    state.counters["nodes"] = CountNodes(*screen.engine->Roots().front());
    state.counters["commands"] = static_cast<double>(commands);
}
BENCHMARK(BM_BuildFrame)->Unit(benchmark::kMicrosecond);

// The draw list alone, without the layout pass.
void BM_LayoutOnly(benchmark::State& state) {
    Screen screen;
    for (auto _ : state) {
        // Only the layout pass is timed; set against BM_BuildFrame it shows how much of a frame
        // goes to layout.
        screen.ui->RebuildLayout();
    }
}
BENCHMARK(BM_LayoutOnly)->Unit(benchmark::kMicrosecond);

// A tap's raycast through the whole tree.
void BM_Raycast(benchmark::State& state) {
    Screen screen;
    for (auto _ : state) {
        // The point lies inside List, which is placed at y 0 to 1180, so the search meets the part
        // of the tree that holds the 40 rows.
        benchmark::DoNotOptimize(screen.ui->Raycast({900, 600}));
    }
}
BENCHMARK(BM_Raycast)->Unit(benchmark::kMicrosecond);

// Laying out a 1,000-character paragraph with the font-free measurer.
void BM_LayoutParagraph(benchmark::State& state) {
    ApproxTextMeasurer measurer;
    TextStyle style;
    std::string text;
    // The sentence has 46 characters with its space, so 22 copies make 1012 and resize cuts them
    // to 1000.
    while (text.size() < 1000)
        text += "Once upon a time the heroine opened the door. ";
    text.resize(1000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(LayoutText(measurer, text, style, 900).lines.size());
    }
}
BENCHMARK(BM_LayoutParagraph)->Unit(benchmark::kMicrosecond);

// The same paragraph measured through a text widget, which keeps its last layout.
void BM_MeasureParagraphCached(benchmark::State& state) {
    Screen screen;
    Node& n = Place(*screen.engine->Roots().front(), "Paragraph", {0, 0, 900, 600});
    auto& text = n.AddComponent<Text>();
    while (text.text.size() < 1000)
        text.text += "Once upon a time the heroine opened the door. ";
    text.text.resize(1000);
    // The text and the width of 900 stay the same, so after the first pass the kept layout
    // answers.
    for (auto _ : state) {
        benchmark::DoNotOptimize(text.LineCount(900));
    }
}
BENCHMARK(BM_MeasureParagraphCached)->Unit(benchmark::kMicrosecond);

std::string Paragraph() {
    std::string text;
    while (text.size() < 1000)
        text += "Once upon a time the heroine opened the door. ";
    text.resize(1000);
    return text;
}

// The paragraph through the renderer's SDL2_ttf layout, as text widgets measure it: laid out anew
// each time (its cache emptied), and then served from its cache.
void BM_FontLayoutUncached(benchmark::State& state) {
    // Shared with the measurer, so clearing it here empties the cache that the measurer uses.
    auto layout = std::make_shared<engine::TextLayout>();
    RenderTextMeasurer measurer(layout);
    TextStyle style;
    std::string text = Paragraph();
    for (auto _ : state) {
        layout->ClearCache();
        benchmark::DoNotOptimize(measurer.Layout(text, style, 900).lines.size());
    }
}
BENCHMARK(BM_FontLayoutUncached)->Unit(benchmark::kMicrosecond);

void BM_FontLayoutCached(benchmark::State& state) {
    auto layout = std::make_shared<engine::TextLayout>();
    RenderTextMeasurer measurer(layout);
    TextStyle style;
    std::string text = Paragraph();
    // There is no warm-up: the first pass fills the cache and the later ones read from it.
    for (auto _ : state) {
        benchmark::DoNotOptimize(measurer.Layout(text, style, 900).lines.size());
    }
}
BENCHMARK(BM_FontLayoutCached)->Unit(benchmark::kMicrosecond);

// The whole headless frame at 1080 × 1920: layout, draw list, drawing with the real renderer and
// reading one pixel back, which waits for the drawing to finish.
void BM_HeadlessFrame(benchmark::State& state) {
    Screen screen;
    engine::RendererOptions options;
    options.mode = engine::RenderMode::Headless;
    options.width = 1080;
    options.height = 1920;
    options.contentRoot = std::filesystem::path(TB_SOURCE_DIR) / "assets";
    auto created = engine::Renderer::Create(options);
    if (!created.Ok()) {
        // Without a renderer only this benchmark is reported as failed, and the others go on.
        state.SkipWithError(created.Message().c_str());
        return;
    }
    auto& renderer = **created;
    // Lets the widgets measure with the same TextLayout that the renderer draws with, so one cache
    // serves both. It comes before the warm-up frame, so that frame fills the cache for measuring
    // too.
    UseTextLayout(*screen.engine, renderer.SharedText());
    // Warm the caches once, as a running game has them.
    renderer.Draw(screen.ui->BuildFrame());
    if (const char* shot = std::getenv("TB_BENCH_SCREENSHOT")) {
        (void)renderer.Screenshot(shot);
    }
    for (auto _ : state) {
        renderer.Draw(screen.ui->BuildFrame());
        Uint32 pixel = 0;
        SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(renderer.Sdl(), &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
        benchmark::DoNotOptimize(pixel);
    }
    state.SetLabel(renderer.BackendName());
}
BENCHMARK(BM_HeadlessFrame)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
