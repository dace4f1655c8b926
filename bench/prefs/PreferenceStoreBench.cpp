// The preference store's cost per call: each write is one committed transaction (fsync of the
// write-ahead log), so writes measure the disk under the temporary folder (TMPDIR), not the CPU.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"

namespace {

class BenchDir {
public:
    BenchDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "talebound-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create a temporary directory");
        }
        _path = pattern;
    }
    ~BenchDir() {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

std::unique_ptr<engine::PreferenceStore> OpenStore(const std::filesystem::path& dir) {
    engine::Log::SetTerminalOutput(false);
    auto store = engine::PreferenceStore::Open(dir);
    if (!store) {
        throw std::runtime_error(store.Message());
    }
    return std::move(store.Value());
}

// A store that already holds what a played-in game keeps: a few hundred keys, some long texts.
void Fill(engine::PreferenceStore& store) {
    for (int i = 0; i < 300; ++i) {
        if (!store.SetInt("int" + std::to_string(i), i) ||
            !store.SetString("text" + std::to_string(i),
                             std::string(i % 10 == 0 ? 4096 : 40, 'x'))) {
            throw std::runtime_error("filling the store failed");
        }
    }
}

void BM_SetInt(benchmark::State& state) {
    BenchDir dir;
    auto store = OpenStore(dir.Path());
    Fill(*store);
    int value = 0;
    for (auto _ : state) {
        if (!store->SetInt("diamonds", ++value)) {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetInt)->UseRealTime();

// Writing the value a key already holds commits no page, so it costs no disk write.
void BM_SetIntUnchanged(benchmark::State& state) {
    BenchDir dir;
    auto store = OpenStore(dir.Path());
    Fill(*store);
    for (auto _ : state) {
        if (!store->SetInt("diamonds", 100)) {
            state.SkipWithError("write failed");
            break;
        }
    }
}
BENCHMARK(BM_SetIntUnchanged)->UseRealTime();

void BM_SetString(benchmark::State& state) {
    BenchDir dir;
    auto store = OpenStore(dir.Path());
    Fill(*store);
    std::string text(static_cast<size_t>(state.range(0)), 'a');
    int n = 0;
    for (auto _ : state) {
        // A changed text every time: SQLite skips writing a page that did not change.
        text[0] = static_cast<char>('a' + ++n % 26);
        if (!store->SetString("save_history", text)) {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SetString)->Arg(64)->Arg(4096)->Arg(65536)->UseRealTime();

void BM_GetInt(benchmark::State& state) {
    BenchDir dir;
    auto store = OpenStore(dir.Path());
    Fill(*store);
    for (auto _ : state) {
        benchmark::DoNotOptimize(store->GetInt("int150"));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetInt);

void BM_GetString(benchmark::State& state) {
    BenchDir dir;
    auto store = OpenStore(dir.Path());
    Fill(*store);
    for (auto _ : state) {
        benchmark::DoNotOptimize(store->GetString("text150"));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetString);

void BM_HasKeyMissing(benchmark::State& state) {
    BenchDir dir;
    auto store = OpenStore(dir.Path());
    Fill(*store);
    for (auto _ : state) {
        benchmark::DoNotOptimize(store->HasKey("never written"));
    }
}
BENCHMARK(BM_HasKeyMissing);

// Opening checks the file (quick_check) before use, so it grows with the store's size.
void BM_Open(benchmark::State& state) {
    BenchDir dir;
    {
        auto store = OpenStore(dir.Path());
        Fill(*store);
        if (!store->Flush()) {
            throw std::runtime_error("flushing the store failed");
        }
    }
    for (auto _ : state) {
        auto store = OpenStore(dir.Path());
        benchmark::DoNotOptimize(store.get());
    }
}
BENCHMARK(BM_Open)->UseRealTime();

}  // namespace
