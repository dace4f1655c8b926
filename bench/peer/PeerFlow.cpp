// Our side of the peer benchmark: plays a generated chapter the way ink-run.js plays the same story
// in inkjs, and prints the figures as one JSON line with the same fields, plus the headless
// player's time beside the runtime's own loop.
//
//   peer_flow CHAPTER.json SCENES REPEATS TRANSCRIPT
//   peer_flow CHAPTER.json SCENES --memory     one load, play, save and restore: peak memory only
//   peer_flow CHAPTER.json SCENES --once       one load from the file and one play, as a fresh
//                                              process of storyctl's does them
//   peer_flow --time COMMAND ARGS...           runs the command, then writes its CPU time
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/flow/FlowInstances.h"
#include "engine/flow/Flowchart.h"
#include "engine/flow/MenuDialog.h"
#include "engine/flow/SaveManager.h"
#include "engine/flow/SayDialog.h"
#include "engine/flow/ScriptedPlayer.h"
#include "engine/prefs/PreferenceStore.h"

namespace {

using namespace engine;
using namespace engine::flow;
using Clock = std::chrono::steady_clock;

double CpuMillis() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Wall and CPU milliseconds of each run of a phase: on a busy machine the wall time also counts
// the time the process waited for a core, the CPU time does not.
struct Times {
    std::vector<double> wall;
    std::vector<double> cpu;
};

template <typename F>
void Measure(Times& times, F&& f) {
    double cpuStart = CpuMillis();
    auto start = Clock::now();
    f();
    times.wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    times.cpu.push_back(CpuMillis() - cpuStart);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::unique_ptr<Engine> NewEngine() {
    auto engine = std::make_unique<Engine>(std::make_unique<VirtualClock>(), Engine::Options{});
    auto store = PreferenceStore::OpenInMemory();
    if (!store) {
        std::cerr << "peer_flow: " << store.Message() << '\n';
        std::exit(1);
    }
    engine->Provide(std::move(store.Value()));
    return engine;
}

// The runtime's own loop: a flowchart, a say dialog that types at once and a menu dialog, played
// by choosing the first option of every menu.
struct RuntimeLoop {
    RuntimeLoop() : engine(NewEngine()) {
        Node& root = engine->CreateRoot("chapter");
        flowchart = &root.AddComponent<Flowchart>();
        flowchart->autoStart = false;
        auto& say = root.AddChild("say").AddComponent<SayDialog>();
        say.writingSpeed = 0;
        menu = &root.AddChild("menu").AddComponent<MenuDialog>();
        FlowInstances::For(*engine).SetActiveSayDialog(&say);
        FlowInstances::For(*engine).SetActiveMenuDialog(menu);
        // The save history is made here, as the headless player makes it when it is built, so
        // that neither play's timing counts making it.
        (void)SaveManager::For(*engine);
    }
    void Play(int scenes) {
        flowchart->Reset(Flowchart::ResetVariables::ToDeclared);
        SaveManager::For(*engine).ClearHistory();
        flowchart->ExecuteBlock(*flowchart->StartBlock());
        for (int i = 1; i < scenes; ++i) {
            (void)menu->Choose(0);  // the first option always exists in this chapter
        }
    }
    std::unique_ptr<Engine> engine;
    Flowchart* flowchart = nullptr;
    MenuDialog* menu = nullptr;
};

// The headless player as storyctl drives it: what a player reads goes into one buffer, as into a
// buffered stream, one line each.
struct Transcript {
    std::string text;
    std::size_t lines = 0;
};
Transcript PlayHeadless(ScriptedPlayer& player, Engine& engine, int scenes) {
    player.GetFlowchart().Reset(Flowchart::ResetVariables::ToDeclared);
    SaveManager::For(engine).ClearHistory();
    Transcript out;
    player.onLine = [&out](const std::string& line) {
        if (line.rfind("[saved", 0) != 0) {
            out.text.append(line).push_back('\n');
            ++out.lines;
        }
    };
    auto step = [&engine] { engine.Step(); };
    (void)player.Begin();
    for (int scene = 0; scene < scenes; ++scene) {
        (void)player.Run(step);
        if (scene + 1 < scenes) {
            (void)player.Choose(0);
        }
    }
    player.onLine = nullptr;
    return out;
}

// This program's own peak, VmHWM: getrusage's ru_maxrss also counts the image the process had
// before its exec, so a child of a large process (the node that runs the benchmark) would
// report the parent's memory as its own.
double PeakRssMib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;  // in kB
        }
    }
    std::cerr << "peer_flow: no VmHWM in /proc/self/status\n";
    std::exit(1);
}

// The memory a game needs for the chapter: one load from its file, one play, one save and one
// restore.
int MeasureMemory(const char* path, int scenes) {
    RuntimeLoop loop;
    if (!loop.flowchart->LoadFile(path).Clean()) {
        return 1;
    }
    loop.Play(scenes);
    SaveManager& manager = SaveManager::For(*loop.engine);
    std::string saved = manager.HistoryText();
    if (!manager.SetHistoryText(saved).Ok() || !manager.RestoreLatest()) {
        return 1;
    }
    std::cout << fmt::format(R"({{"runtime":"talebound","scenes":{},"peak_rss_mib":{}}})", scenes,
                             PeakRssMib())
              << std::endl;
    return 0;
}

// The runtime's loop as `storyctl play` runs: in a fresh process, on a heap set up as storyctl
// sets its own, one load of the chapter's file and one play, each timed once. A tool's single
// play runs its code for the first time, which a loop repeated in one process never shows.
int MeasureOnce(const char* path, int scenes) {
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    RuntimeLoop loop;
    Times load;
    bool clean = true;
    Measure(load, [&] { clean = loop.flowchart->LoadFile(path).Clean(); });
    if (!clean) {
        std::cerr << "peer_flow: the chapter does not load cleanly\n";
        return 1;
    }
    Times play;
    Measure(play, [&] { loop.Play(scenes); });
    std::cout << fmt::format(
                     R"({{"runtime":"talebound","scenes":{},"once_load_ms":{},"once_play_ms":{}}})",
                     scenes, load.wall.front(), play.wall.front())
              << std::endl;
    return 0;
}

std::string ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Runs a command as it is (its input and output are this process's) and then writes its CPU time
// on standard error as "cpu MILLISECONDS", to the microsecond: the peer run's clock for whole
// processes, storyctl's and node's.
int TimeCommand(char** command) {
    pid_t child = fork();
    if (child < 0) {
        std::perror("peer_flow: fork");
        return 1;
    }
    if (child == 0) {
        execvp(command[0], command);
        std::perror("peer_flow: exec");
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) < 0) {
        std::perror("peer_flow: wait");
        return 1;
    }
    auto millis = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    std::cerr << fmt::format("cpu {:.3f}\n", millis(usage.ru_utime) + millis(usage.ru_stime));
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

int Run(int argc, char** argv) {
    if (argc >= 3 && std::string_view(argv[1]) == "--time") {
        return TimeCommand(argv + 2);
    }
    Log::SetTerminalOutput(false);
    if (argc == 4 && std::string_view(argv[3]) == "--memory") {
        return MeasureMemory(argv[1], std::stoi(argv[2]));
    }
    if (argc == 4 && std::string_view(argv[3]) == "--once") {
        return MeasureOnce(argv[1], std::stoi(argv[2]));
    }
    if (argc != 5) {
        std::cerr << "usage: peer_flow CHAPTER SCENES (REPEATS TRANSCRIPT | --memory | --once)\n";
        return 2;
    }
    const std::string chapter = ReadFile(argv[1]);
    const int scenes = std::stoi(argv[2]);
    const int repeats = std::stoi(argv[3]);

    RuntimeLoop loop;
    // Each load goes into a new flowchart, as a chapter is loaded when its scene starts; taking
    // the last one apart happens outside the timing. The first load is also reported on its own:
    // it has little freed memory to reuse and touches new pages, as a tool's single load does,
    // where the later ones reuse what the one before freed.
    Times loads;
    for (int i = 0; i < repeats; ++i) {
        Node& root = loop.engine->CreateRoot("load");
        auto& fresh = root.AddComponent<Flowchart>();
        fresh.autoStart = false;
        Measure(loads, [&] {
            auto report = fresh.LoadText(chapter, "chapter.json");
            if (!report.Clean()) {
                std::cerr << "peer_flow: the chapter does not load cleanly\n";
                std::exit(1);
            }
        });
        loop.engine->Destroy(root);
        loop.engine->Step();
    }
    (void)loop.flowchart->LoadText(chapter, "chapter.json");
    Times plays;
    for (int i = 0; i < repeats; ++i) {
        Measure(plays, [&] { loop.Play(scenes); });
    }

    auto playerEngine = NewEngine();
    ScriptedPlayer player(playerEngine->CreateRoot("chapter"));
    (void)player.GetFlowchart().LoadText(chapter, "chapter.json");
    playerEngine->Step();
    auto played = PlayHeadless(player, *playerEngine, scenes);
    std::ofstream(argv[4], std::ios::binary) << played.text;
    Times players;
    for (int i = 0; i < repeats; ++i) {
        Measure(players, [&] { (void)PlayHeadless(player, *playerEngine, scenes); });
    }

    // The history as the game saves it on reaching the last scene, and its restore, which resumes
    // the scene up to its options.
    SaveManager& manager = SaveManager::For(*loop.engine);
    loop.Play(scenes);
    std::string saved;
    Times saves;
    for (int i = 0; i < repeats * 5; ++i) {
        Measure(saves, [&] { saved = manager.HistoryText(); });
    }
    Times restores;
    for (int i = 0; i < repeats * 5; ++i) {
        Measure(restores, [&] {
            if (!manager.SetHistoryText(saved).Ok() || !manager.RestoreLatest()) {
                std::cerr << "peer_flow: the saved history does not restore\n";
                std::exit(1);
            }
        });
    }
    std::cout
        << fmt::format(
               R"({{"runtime":"talebound","scenes":{},"load_ms":{},"first_load_ms":{},"play_ms":{},"player_ms":{},"lines":{},"save_ms":{},"save_bytes":{},"restore_ms":{},)"
               R"("load_cpu_ms":{},"first_load_cpu_ms":{},"play_cpu_ms":{},"player_cpu_ms":{},"save_cpu_ms":{},"restore_cpu_ms":{}}})",
               scenes, Median(loads.wall), loads.wall.front(), Median(plays.wall),
               Median(players.wall), played.lines, Median(saves.wall), saved.size(),
               Median(restores.wall), Median(loads.cpu), loads.cpu.front(), Median(plays.cpu),
               Median(players.cpu), Median(saves.cpu), Median(restores.cpu))
        << std::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "peer_flow: " << error.what() << '\n';
        return 1;
    }
}
