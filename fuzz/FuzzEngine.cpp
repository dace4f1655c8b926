#include "fuzz/FuzzEngine.h"

#include <stdlib.h>

#include <cstdlib>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/runtime/StandardServices.h"

namespace fuzz {

namespace {

struct Shared {
    std::filesystem::path dataDir;
    engine::VirtualClock* clock = nullptr;
    std::unique_ptr<engine::Engine> engine;

    Shared() {
        engine::Log::SetTerminalOutput(false);
        std::string pattern = (std::filesystem::temp_directory_path() / "tb-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            dataDir = pattern;
        auto virtualClock = std::make_unique<engine::VirtualClock>();
        clock = virtualClock.get();
        engine::Engine::Options options;
        options.dataDir = dataDir;
        options.contentDir = std::filesystem::path(TB_SOURCE_DIR) / "assets";
        engine = std::make_unique<engine::Engine>(std::move(virtualClock), options);
        (void)engine::InstallStandardServices(*engine);
    }
};

// Never destroyed: the engine's services outlive the run, and statics of the engine's own files
// may be gone before a static here would be; only the data folder is removed at exit.
Shared& Instance() {
    static Shared* shared = [] {
        auto* s = new Shared();
        static std::filesystem::path dataDir = s->dataDir;
        std::atexit([] {
            std::error_code ec;
            if (!dataDir.empty())
                std::filesystem::remove_all(dataDir, ec);
        });
        return s;
    }();
    return *shared;
}

}  // namespace

engine::Engine& SharedEngine() {
    return *Instance().engine;
}

void Step() {
    Shared& s = Instance();
    s.clock->Advance(33'333);
    s.engine->Step();
}

}  // namespace fuzz
