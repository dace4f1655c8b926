// Peak resident memory of the talebound program, run headless on a fresh data directory by a
// script that stops at one place of the game. Each run is its own process, so its peak is its own.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Handed to posix_spawn so that the child inherits this environment, including the variable
// RunGame sets.
extern char** environ;

namespace {

// The defaults describe a failed run, so an early return or a failed spawn leaves ok false.
struct ChildRun {
    bool ok = false;
    double peakMegabytes = 0;
    double seconds = 0;
};

// Spawns the game on a temporary directory, waits for it to exit and reads its resource usage from
// the wait itself. Only a normal exit with code 0 counts as ok.
ChildRun RunGame(const std::string& script) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tb-rss-XXXXXX").string();
    ChildRun result;
    if (mkdtemp(pattern.data()) == nullptr) {
        return result;
    }
    std::vector<std::string> args = {TB_GAME_BINARY, "--headless",  "--data-dir", pattern,
                                     "--content",    TB_ASSETS_DIR, "--script",   script};
    // These pointers lead into the strings of args, which must stay unchanged until the spawn; the
    // extra slot holds the closing null.
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    // The final 0 keeps a driver the caller has already chosen.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    auto started = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        // wait4 reports the usage of this one child, so earlier runs do not mix in.
        if (wait4(pid, &status, 0, &usage) == pid) {
            result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            // Linux gives ru_maxrss in kilobytes: 204800 becomes 200.
            result.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
        }
    }
    // The time spans spawn to exit and leaves out removing the directory.
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    posix_spawn_file_actions_destroy(&actions);
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
    return result;
}

void PeakRss(benchmark::State& state, const std::string& script) {
    double peak = 0;
    for (auto _ : state) {
        auto run = RunGame(script);
        if (!run.ok) {
            state.SkipWithError(("the game failed its script " + script).c_str());
            return;
        }
        // The highest run is reported, not the mean: peaks of 180, 195 and 190 give 195.
        peak = std::max(peak, run.peakMegabytes);
        state.SetIterationTime(run.seconds);
    }
    state.counters["peak_rss_MB"] = peak;
}

void BM_PeakRssAtTheMenu(benchmark::State& state) {
    PeakRss(state, TB_BENCH_DIR "/menu.script");
}
void BM_PeakRssInAChapter(benchmark::State& state) {
    PeakRss(state, TB_BENCH_DIR "/chapter.script");
}
// Manual time makes the benchmark use the seconds passed to SetIterationTime, which exclude the
// directory's setup and removal.
BENCHMARK(BM_PeakRssAtTheMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PeakRssInAChapter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
