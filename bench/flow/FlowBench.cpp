// Chapter load, headless play and save history at the chapter sizes authors reach:
// N scenes, each ten said lines with variable substitution, a stat change, a conditional line
// and a three-way menu to the next scene, with a save point at the start of each scene.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/flow/Block.h"
#include "engine/flow/FlowInstances.h"
#include "engine/flow/Flowchart.h"
#include "engine/flow/MenuDialog.h"
#include "engine/flow/SaveManager.h"
#include "engine/flow/SayDialog.h"
#include "engine/prefs/PreferenceStore.h"

namespace {

using namespace engine;
using namespace engine::flow;

// Builds the chapter as JSON text by hand, so the commas need care: the commands up to End bring
// their own trailing comma, End has none, and each Menu starts with one. Changing the order of the
// pieces can break the JSON.
std::string GenerateChapter(int scenes) {
    std::string text = R"({"format": 1, "name": "generated", "startBlock": "Scene0", "variables": [
        {"key": "name", "type": "text", "value": "Mira"}, {"key": "courage", "type": "integer", "value": 0},
        {"key": "town", "type": "text", "value": "Port Elin"}], "blocks": [)";
    for (int i = 0; i < scenes; ++i) {
        // The start scene guards itself, as chapters do, so a restore does not tell it again.
        text += fmt::format(
            R"({}{{"name": "Scene{}", "commands": [{}{{"type": "SavePoint", "key": "s{}"}},)",
            i == 0 ? "" : ",", i, i == 0 ? R"({"type": "StopIfRestored"}, )" : "", i);
        for (int line = 0; line < 10; ++line) {
            // This text goes through fmt::format, where doubled braces become single ones, so
            // {{$name}} reaches the chapter as {$name}. The block after the loop is appended as it
            // is and therefore uses single braces.
            text += fmt::format(
                R"({{"type": "Say", "text": "{{$name}} walks through {{$town}} in scene {}, line {}, with {{$courage}} courage.", "waitForClick": false, "fadeWhenDone": false}},)",
                i, line);
        }
        // courage starts at 0 and grows by 1 before the test, so in a run from the declared values
        // the condition holds in each scene. The extra line is thus said every time, making 11
        // lines a scene with the ten above.
        text += R"({"type": "SetVariable", "variable": "courage", "op": "+=", "value": 1},
            {"type": "If", "variable": "courage", "compare": ">=", "value": 1},
            {"type": "Say", "text": "{$name} feels braver.", "waitForClick": false, "fadeWhenDone": false},
            {"type": "End"})";
        // The last scene leads back to Scene0, so each menu option names a block that exists: with
        // 100 scenes, Scene99 offers Scene0.
        std::string next = i + 1 < scenes ? fmt::format("Scene{}", i + 1) : "Scene0";
        for (int option = 0; option < 3; ++option) {
            text += fmt::format(
                R"(, {{"type": "Menu", "text": "Option {} to {}", "targetBlock": "{}"}})", option,
                next, next);
        }
        text += "]}";
    }
    return text + "]}";
}

// An engine with a chapter, a say dialog typing at once and a menu dialog, as the game has them.
struct Rig {
    explicit Rig(int scenes) : chapter(GenerateChapter(scenes)) {
        Log::SetTerminalOutput(false);
        auto clock = std::make_unique<VirtualClock>();
        engine = std::make_unique<Engine>(std::move(clock), Engine::Options{});
        // With the preferences in memory, the benchmarks that save through the rig's manager do
        // not measure the disk.
        auto store = PreferenceStore::OpenInMemory();
        engine->Provide(std::move(store.Value()));
        Node& root = engine->CreateRoot("chapter");
        flowchart = &root.AddComponent<Flowchart>();
        // Turned off before the first Step below, so the chapter waits for PlayThrough to start
        // it.
        flowchart->autoStart = false;
        say = &root.AddChild("say").AddComponent<SayDialog>();
        say->writingSpeed = 0;
        menu = &root.AddChild("menu").AddComponent<MenuDialog>();
        // The chapter's Say and Menu commands need these two dialogs as the active ones, so they
        // are set before anything plays.
        FlowInstances::For(*engine).SetActiveSayDialog(say);
        FlowInstances::For(*engine).SetActiveMenuDialog(menu);
        flowchart->LoadText(chapter, "generated.json");
        engine->Step();
    }
    // Plays every scene once, always taking the first option; returns the lines said.
    long PlayThrough(int scenes) {
        // Variables and history go back to the start, so repeated runs do the same work and the
        // history does not grow from one to the next.
        flowchart->Reset(Flowchart::ResetVariables::ToDeclared);
        SaveManager::For(*engine).ClearHistory();
        flowchart->ExecuteBlock(*flowchart->StartBlock());
        // The start block plays scene 0 up to its menu, and each choice plays one more, so scenes
        // - 1 choices reach the last one. No frame is stepped in between, which works because the
        // lines type at once and wait for no click.
        for (int i = 1; i < scenes; ++i) {
            menu->Choose(0);
        }
        // The last menu is still open and would lead back to Scene0, so it is cleared instead of
        // answered.
        menu->Clear();
        // Worked out from the chapter's shape, not counted while playing: 100 scenes give 1,100
        // lines.
        return 11L * scenes;
    }
    std::string chapter;
    std::unique_ptr<Engine> engine;
    Flowchart* flowchart;
    SayDialog* say;
    MenuDialog* menu;
};

// The rig has already loaded the chapter once, so each round times loading it again into the same
// flowchart.
void BM_LoadChapter(benchmark::State& state) {
    int scenes = static_cast<int>(state.range(0));
    Rig rig(scenes);
    for (auto _ : state) {
        auto report = rig.flowchart->LoadText(rig.chapter, "generated.json");
        benchmark::DoNotOptimize(report);
    }
    state.counters["chapter_bytes"] = static_cast<double>(rig.chapter.size());
}

// The resets at the start of PlayThrough are part of the measured time.
void BM_PlayLines(benchmark::State& state) {
    int scenes = static_cast<int>(state.range(0));
    Rig rig(scenes);
    long lines = 0;
    for (auto _ : state) {
        lines += rig.PlayThrough(scenes);
    }
    state.SetItemsProcessed(lines);
    state.counters["lines_per_s"] =
        benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}

// One play before the loop fills the history with a save point for each scene; the loop then saves
// that same history again and again.
void BM_SaveHistory(benchmark::State& state) {
    int scenes = static_cast<int>(state.range(0));
    Rig rig(scenes);
    rig.PlayThrough(scenes);
    SaveManager& manager = SaveManager::For(*rig.engine);
    for (auto _ : state) {
        manager.Save("locgenerated_0");
    }
    state.counters["history_bytes"] = static_cast<double>(manager.HistoryText().size());
    state.counters["save_points"] = manager.NumSavePoints();
}

// The text is taken once, before the loop. Each round parses it and then restores the latest
// point, which is skipped if the parse fails.
void BM_RestoreHistory(benchmark::State& state) {
    int scenes = static_cast<int>(state.range(0));
    Rig rig(scenes);
    rig.PlayThrough(scenes);
    SaveManager& manager = SaveManager::For(*rig.engine);
    std::string text = manager.HistoryText();
    for (auto _ : state) {
        auto status = manager.SetHistoryText(text);
        bool restored = status.Ok() && manager.RestoreLatest();
        benchmark::DoNotOptimize(restored);
    }
    state.counters["history_bytes"] = static_cast<double>(text.size());
}

// The same history text made through the JSON library's tree, as the save manager could: the
// figure beside BM_SaveHistory is why it writes its text by hand.
void BM_SaveHistoryThroughJsonTree(benchmark::State& state) {
    int scenes = static_cast<int>(state.range(0));
    Rig rig(scenes);
    rig.PlayThrough(scenes);
    SaveManager& manager = SaveManager::For(*rig.engine);
    std::string text;
    for (auto _ : state) {
        nlohmann::json points = nlohmann::json::array();
        for (const auto& point : manager.SavePoints()) {
            nlohmann::json variables = nlohmann::json::array();
            for (const auto& variable : point.variables) {
                nlohmann::json value;
                // The visit assigns the value with its own C++ type, so a number stays a JSON
                // number and a text a JSON string.
                std::visit([&value](const auto& v) { value = v; }, variable.value);
                variables.push_back({{"key", variable.key},
                                     {"type", std::string(VariableTypeName(variable.type))},
                                     {"value", std::move(value)}});
            }
            points.push_back({{"key", point.key},
                              {"description", point.description},
                              {"flowchart", point.flowchart},
                              {"block", point.block},
                              {"command", point.commandIndex},
                              {"variables", std::move(variables)}});
        }
        nlohmann::json counts = nlohmann::json::object();
        for (const auto& [name, count] : manager.ExecutionCounts()) {
            counts[name] = count;
        }
        nlohmann::json history = {{"version", SaveManager::FormatVersion},
                                  {"savePoints", std::move(points)},
                                  {"executionCounts", std::move(counts)}};
        // Building the tree and writing it out are both timed, since the tree is made anew in each
        // round.
        text = history.dump();
        benchmark::DoNotOptimize(text);
    }
    state.counters["history_bytes"] = static_cast<double>(text.size());
}

// Saving into a preference store on disk: every write is a committed transaction.
void BM_SaveHistoryToDisk(benchmark::State& state) {
    int scenes = static_cast<int>(state.range(0));
    Rig rig(scenes);
    rig.PlayThrough(scenes);
    // The process id in the name keeps benchmark processes running at the same time out of each
    // other's store.
    auto dir = std::filesystem::temp_directory_path() / fmt::format("bench_flow_{}", ::getpid());
    auto store = PreferenceStore::Open(dir);
    SaveManager& manager = SaveManager::For(*rig.engine);
    for (auto _ : state) {
        // The time covers making the history text as well as writing it, so compare it with
        // BM_SaveHistory to judge the cost of the disk.
        auto status = store.Value()->SetString("locgenerated_0", manager.HistoryText());
        benchmark::DoNotOptimize(status);
    }
    // The store is closed before its directory is deleted.
    store.Value().reset();
    std::filesystem::remove_all(dir);
}

}  // namespace

// Each size is ten times the one before, so a cost that grows faster than the chapter stands out.
BENCHMARK(BM_LoadChapter)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayLines)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveHistory)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveHistoryThroughJsonTree)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RestoreHistory)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveHistoryToDisk)->Arg(1000)->Unit(benchmark::kMicrosecond);

namespace {
// BM_RestoreHistory without the restore: the difference between the two at the same size is the
// cost of RestoreLatest.
void BM_ParseHistoryOnly(benchmark::State& state) {
    int scenes = static_cast<int>(state.range(0));
    Rig rig(scenes);
    rig.PlayThrough(scenes);
    SaveManager& manager = SaveManager::For(*rig.engine);
    std::string text = manager.HistoryText();
    for (auto _ : state) {
        auto status = manager.SetHistoryText(text);
        benchmark::DoNotOptimize(status);
    }
}
}  // namespace
// 1000 scenes is also a size of BM_RestoreHistory, so the two figures can be compared directly.
BENCHMARK(BM_ParseHistoryOnly)->Arg(1000)->Unit(benchmark::kMicrosecond);
