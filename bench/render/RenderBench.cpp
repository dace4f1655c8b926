/*
 * Times headless drawing of a synthetic menu screen and the text layout behind it. MenuFrame
 * builds the draw lists before the timed loops, which only pass them to Renderer::Draw and then
 * Sync, so building a list is not part of the result. The frame benchmarks draw before the loop as
 * well, which leaves the first rasterising of images and text out. The text benchmarks use a
 * TextLayout of their own, without a renderer, on the text that Paragraph makes.
 */
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"

namespace {

using engine::Color;
using engine::DrawCommand;
using engine::DrawList;
using engine::Rect;
using engine::TextStyle;

std::unique_ptr<engine::Renderer> MakeRenderer() {
    engine::RendererOptions options;
    options.mode = engine::RenderMode::Headless;
    options.width = 1080;
    options.height = 1920;
    options.contentRoot = TB_ASSETS_DIR;
    // A value starting with 1 forces software drawing; unset or otherwise, the choice stays with
    // Renderer::Create.
    if (const char* software = std::getenv("TB_BENCH_SOFTWARE");
        software != nullptr && software[0] == '1') {
        options.forceSoftware = true;
    }
    auto made = engine::Renderer::Create(options);
    if (!made) {
        // Without a renderer there is nothing to measure, so the whole run stops here with the
        // reason on stderr.
        std::fprintf(stderr, "%s\n", made.Message().c_str());
        std::abort();
    }
    return std::move(made.Value());
}

// A screen of 200 items: a header, a grid of cards (image, title, price), a clipped scrolling list
// of rows, a faded layer and a few gradients, as a menu screen has them.
DrawList MenuFrame(float scroll) {
    const char* art[] = {"art/engine/circle.svg", "art/engine/heart.svg", "art/engine/star.svg",
                         "art/engine/panel.svg", "art/engine/checker.png"};
    DrawList list;
    // Counts towards the 200 that the last loop fills up to. The fixed parts come to 1 + 2 + 48 +
    // 1 + 120 + 3 = 175, so 25 small gradients follow. The count is kept by hand: a part added
    // here needs its own count call.
    int items = 0;
    auto count = [&](int n = 1) { items += n; };
    list.AddGradient({0, 0, 1080, 1920}, {0.1f, 0.1f, 0.3f, 1}, {0.3f, 0.1f, 0.4f, 1}, false);
    count();
    TextStyle title;
    title.size = 64;
    title.color = Color::White();
    title.align = engine::TextAlign::MiddleCenter;
    list.AddRect({0, 1760, 1080, 160}, {0, 0, 0, 0.5f});
    list.AddText({0, 1760, 1080, 160}, "<b>Talebound</b> — истории", title);
    count(2);
    TextStyle small;
    small.size = 30;
    small.color = {1, 1, 0.8f, 1};
    // 12 cards of 4 items each.
    for (int i = 0; i < 12; ++i) {
        // Four columns, first row on top because y grows upwards: card 5 is row 1, column 1, at x
        // 295 and y 1120.
        int row = i / 4, column = i % 4;
        float x = 40 + static_cast<float>(column) * 255, y = 1280 - static_cast<float>(row) * 160;
        list.AddImage({x, y, 240, 150}, "art/engine/panel.svg");
        list.AddImage({x + 10, y + 40, 100, 100}, art[i % 5]);
        list.AddText({x + 115, y + 80, 120, 60}, "Story " + std::to_string(i + 1), small);
        list.AddText({x + 115, y + 20, 120, 60}, std::to_string(50 * (i + 1)) + " ◆", small);
        count(4);
    }
    // A scroll list clipped to its viewport: 30 rows of 4 items (half of them outside the clip).
    list.PushClip({40, 200, 1000, 600});
    count();
    for (int r = 0; r < 30; ++r) {
        // Rows go down in steps of 80, and the clip spans y 200 to 800. At scroll 0 row 7 covers
        // 180 to 256 and still shows, while row 8 at 100 to 176 lies wholly below. A positive
        // scroll lifts the rows.
        float y = 740 - static_cast<float>(r) * 80 + scroll;
        list.AddRect({40, y, 1000, 76}, r % 2 ? Color{1, 1, 1, 0.1f} : Color{1, 1, 1, 0.2f});
        list.AddImage({50, y + 8, 60, 60}, art[r % 5]);
        list.AddText({130, y + 10, 700, 60},
                     "Глава " + std::to_string(r + 1) + ": the road goes ever on", small);
        list.AddText({850, y + 10, 180, 60}, "<color=#80ff80>open</color>", small);
        count(4);
    }
    list.PopClip();
    // A faded panel composed as one picture.
    list.BeginLayer(0.8f);
    list.AddRect({100, 60, 880, 120}, {0.2f, 0.6f, 0.3f, 1});
    list.AddText({100, 60, 880, 120}, "Continue reading", title);
    list.EndLayer();
    count(3);
    while (items < 200) {
        float k = static_cast<float>(items);
        list.AddGradient({k * 3, 900 + k, 20, 20}, {1, 0, 0, 1}, {0, 0, 1, 1}, true);
        count();
    }
    return list;
}

void BM_MenuFrame(benchmark::State& state) {
    engine::Log::SetTerminalOutput(false);
    auto renderer = MakeRenderer();
    DrawList frame = MenuFrame(0);
    renderer->Draw(frame);  // first frame rasterises images and text
    renderer->Sync();
    for (auto _ : state) {
        renderer->Draw(frame);
        renderer->Sync();
    }
    state.counters["commands"] = static_cast<double>(frame.Size());
    state.SetLabel(renderer->BackendName());
    // TB_BENCH_SHOT=file.png keeps a picture of the frame, to see what was measured.
    if (const char* shot = std::getenv("TB_BENCH_SHOT"); shot != nullptr && shot[0] != 0) {
        if (auto saved = renderer->Screenshot(shot); !saved)
            state.SkipWithError(saved.Message().c_str());
    }
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The list scrolls every frame: rows move, nothing new is rasterised.
void BM_MenuFrameScrolling(benchmark::State& state) {
    engine::Log::SetTerminalOutput(false);
    auto renderer = MakeRenderer();
    std::vector<DrawList> frames;
    frames.reserve(30);
    for (int i = 0; i < 30; ++i)
        frames.push_back(MenuFrame(static_cast<float>(i) * 7));
    // Draws each scroll position once, so the content of all 30 frames is rasterised before timing
    // starts.
    for (auto& f : frames)
        renderer->Draw(f);
    int i = 0;
    for (auto _ : state) {
        // Cycles through the scroll offsets 0, 7, 14 up to 203 and then jumps back to 0.
        renderer->Draw(frames[static_cast<size_t>(i++ % 30)]);
        renderer->Sync();
    }
}
BENCHMARK(BM_MenuFrameScrolling)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// What dominates a frame: the same frame's commands of one kind only (0: none, the clear and
// the read-back alone).
void BM_FrameOfOneKind(benchmark::State& state) {
    engine::Log::SetTerminalOutput(false);
    auto renderer = MakeRenderer();
    DrawList full = MenuFrame(0);
    DrawList part;
    // Argument 1 maps to the enum's first kind, 2 to the second and so on, so the names below
    // match only while Kind begins with rects, gradients, images and texts in that order. Argument
    // 0 gives -1, which the range check in the loop keeps from being used.
    auto kind = static_cast<DrawCommand::Kind>(state.range(0) - 1);
    for (const auto& c : full.Commands()) {
        // Clips are kept along with the chosen kind, so the list rows are cut as in the full
        // frame; without them more would be drawn than there.
        bool structural =
            c.kind == DrawCommand::Kind::PushClip || c.kind == DrawCommand::Kind::PopClip;
        if (state.range(0) > 0 && (c.kind == kind || structural))
            part.Add(c);
    }
    renderer->Draw(part);
    renderer->Sync();
    for (auto _ : state) {
        renderer->Draw(part);
        renderer->Sync();
    }
    const char* names[] = {"nothing", "rects", "gradients", "images", "texts"};
    state.SetLabel(names[state.range(0)]);
    state.counters["commands"] = static_cast<double>(part.Size());
}
BENCHMARK(BM_FrameOfOneKind)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

std::string Paragraph() {
    std::string text;
    const char* words[] = {
        "the",   "heroine", "walks",           "into", "a",   "quiet", "hall,", "where",
        "свечи", "горят",   "<b>brightly</b>", "and",  "the", "old",   "clock", "ticks"};
    size_t i = 0;
    while (text.size() < 1000) {
        text += words[i++ % std::size(words)];
        text += ' ';
    }
    text.resize(1000);
    return text;
}

void BM_TextLayoutUncached(benchmark::State& state) {
    engine::TextLayout layout;
    std::string text = Paragraph();
    TextStyle style;
    layout.Layout(text, style, 900);  // fonts opened, glyph caches warm
    for (auto _ : state) {
        // Emptied inside the loop, so each pass lays the text out anew; the clearing itself is
        // timed along with it.
        layout.ClearCache();
        benchmark::DoNotOptimize(layout.Layout(text, style, 900));
    }
    state.counters["lines"] = layout.Layout(text, style, 900)->LineCount();
}
BENCHMARK(BM_TextLayoutUncached)->Unit(benchmark::kMicrosecond);

void BM_TextLayoutCached(benchmark::State& state) {
    engine::TextLayout layout;
    std::string text = Paragraph();
    TextStyle style;
    layout.Layout(text, style, 900);
    for (auto _ : state) {
        benchmark::DoNotOptimize(layout.Layout(text, style, 900));
    }
}
BENCHMARK(BM_TextLayoutCached)->Unit(benchmark::kMicrosecond);

// The same paragraph broken by a caller that measures word by word through Advance (as the UI's
// own line breaker does), with the widths it asked for remembered from the last frame.
void BM_TextAdvanceGreedy(benchmark::State& state) {
    // Lives outside the loop, so widths measured in the first pass can be reused in later ones.
    engine::TextLayout layout;
    std::string text = Paragraph();
    TextStyle style;
    for (auto _ : state) {
        std::string line;
        int lines = 1;
        size_t start = 0;
        while (start < text.size()) {
            size_t space = text.find(' ', start);
            std::string word =
                text.substr(start, space == std::string::npos ? std::string::npos : space - start);
            std::string candidate = line;
            if (!candidate.empty())
                candidate += ' ';
            candidate += word;
            // Greedy breaking: the whole candidate line is measured, and if it is wider than 900
            // the word starts a new line. The test for an empty line lets a word wider than 900
            // stand on a line of its own instead of counting an empty line before it.
            if (!line.empty() && layout.Advance(candidate, style) > 900) {
                ++lines;
                line = word;
            } else {
                line = std::move(candidate);
            }
            if (space == std::string::npos)
                break;
            start = space + 1;
        }
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_TextAdvanceGreedy)->Unit(benchmark::kMicrosecond);

}  // namespace
