/*
 * Brings up one run of the game in a fixed order: directory lock, log file, clock, engine, content
 * check, services, user interface, cloud, display, and then scene 0. A failed lock, content check,
 * service start or display ends the run with exit code 1, while a missing log file or cloud is
 * only logged. With a window the engine runs its own loop; headless, the frames are stepped by
 * hand on a virtual clock, for a script or for a short look at the start scene. The shared parts
 * outlive Run, so the destructor decides the order in which they go.
 */
#include "app/talebound/GameApp.h"

#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <vector>

#include <fmt/format.h>

#include "app/talebound/DataDirLock.h"

#include "engine/assets/ContentFolder.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/driver/ScriptDriver.h"
#include "engine/driver/UiDriverTarget.h"
#include "engine/frontend/Frontend.h"
#include "engine/gallery/GalleryScreen.h"
#include "engine/runtime/StandardServices.h"
#include "engine/ui/Accessibility.h"
#include "engine/ui/UiSystem.h"
#include "game/core/shell/GameScenes.h"
#include "game/menu/StoryPreViewPage.h"
#include "services/clouddb/CloudServices.h"

namespace talebound {

// What Run builds and the destructor takes down. The raw pointers own nothing.
struct GameApp::Parts {
    // Declared first so it goes last: whatever writes into the data directory is gone by then.
    std::optional<DataDirLock> dataDirLock;
    // Points at the clock that the engine owns, and stays null unless the run is headless.
    engine::VirtualClock* virtualClock = nullptr;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<engine::Frontend> frontend;
    engine::ui::UiSystem* ui = nullptr;
    long long frames = 0;
    engine::Subscription escapeQuits;
};

GameApp::GameApp(AppOptions options)
    : _options(std::move(options)), _parts(std::make_unique<Parts>()) {}

GameApp::~GameApp() {
    // The engine goes before the window: components may still draw or release textures.
    _parts->engine.reset();
    _parts->frontend.reset();
    // Closed after the engine and the window, so messages from their teardown can still reach the
    // file. The directory lock is released later still, with the parts.
    engine::Log::CloseFile();
}

int GameApp::Run() {
    std::error_code ec;
    // The error code is not looked at here: if the directory is missing, opening the lock file
    // fails and reports it. The lock comes before the log file, so a second game is turned away
    // before it touches the first one's log.
    std::filesystem::create_directories(_options.dataDir, ec);
    auto lock = DataDirLock::Acquire(_options.dataDir);
    if (!lock.Ok()) {
        std::cerr << "talebound: " << lock.Message() << "\n";
        return 1;
    }
    _parts->dataDirLock.emplace(std::move(lock.Value()));
    if (!engine::Log::OpenFile(_options.dataDir / "logs" / "talebound.log")) {
        engine::Log::Warning(
            fmt::format("cannot write the log file under {}", _options.dataDir.string()));
    }
    engine::Log::Info(fmt::format("Talebound starting: data {}, content {}",
                                  _options.dataDir.string(), _options.contentDir.string()));

    std::unique_ptr<engine::Clock> clock;
    if (_options.headless) {
        // Headless runs take every frame as 1/30 s of game time, as fast as the CPU allows.
        auto virtualClock = std::make_unique<engine::VirtualClock>(engine::SystemClock().UtcNow());
        // The pointer is taken before the move, because RunHeadless must advance the clock after
        // the engine owns it.
        _parts->virtualClock = virtualClock.get();
        clock = std::move(virtualClock);
    } else {
        clock = std::make_unique<engine::SystemClock>();
    }
    engine::Engine::Options engineOptions;
    engineOptions.dataDir = _options.dataDir;
    engineOptions.contentDir = _options.contentDir;
    engineOptions.targetFrameRate = 30;
    _parts->engine = std::make_unique<engine::Engine>(std::move(clock), engineOptions);
    auto& engine = *_parts->engine;

    // A content folder without the game's files would open a black window that never says why.
    const std::vector<std::string> required =
        _options.gallery ? std::vector<std::string>{"ui/gallery/Gallery.json"}
                         : std::vector<std::string>{"localization.csv", "ui/core/LogoScreen.json",
                                                    "ui/menu/MainMenu.json"};
    if (auto content = engine::CheckContentFolder(_options.contentDir, required); !content.Ok()) {
        std::cerr << "talebound: " << content.Message() << "\n";
        return 1;
    }

    if (auto status = engine::InstallStandardServices(engine); !status.Ok()) {
        engine::Log::Error(fmt::format("cannot start: {}", status.Message()));
        return 1;
    }
    _parts->ui = &engine::ui::UiSystem::Install(engine);
    // Escape is "back": it closes an open preview page, and on the menu itself leaves the game.
    _parts->escapeQuits = _parts->ui->OnUnhandledKey.Subscribe([&engine](const std::string& key) {
        // Only scene 0 reacts. The gallery is registered as scene 0 too, so Escape leaves it as
        // well.
        if (key != "Escape" || engine.ActiveSceneIndex() != 0) {
            return;
        }
        for (const auto& root : engine.Roots()) {
            if (auto* page = root->GetComponentInChildren<StoryPreViewPage>();
                page != nullptr && page->IsShown()) {
                // Hiding the page uses up the key press; the return keeps the same press from also
                // quitting.
                page->Hide();
                return;
            }
        }
        engine.Quit();
    });

    // Accounts and the cloud database, for the controllers that need them; with the cloud off or
    // unreachable the player plays without an account.
    auto cloud = services::MakeCloudServices(_options.cloud, _options.dataDir, engine.MainQueue());
    if (cloud.Ok()) {
        engine.Provide<services::CloudServices>(
            std::make_unique<services::CloudServices>(std::move(cloud.Value())));
    } else {
        engine::Log::Error(
            fmt::format("cloud '{}' is not available: {}", _options.cloud, cloud.Message()));
    }

    auto frontend = engine::Frontend::Install(
        engine, {_options.headless, _options.width, _options.height, _options.contentDir});
    if (!frontend.Ok()) {
        engine::Log::Error(fmt::format("cannot open the display: {}", frontend.Message()));
        if (!_options.headless) {
            engine::Log::Error("run with --headless to play without a display");
        }
        return 1;
    }
    _parts->frontend = std::move(frontend.Value());

    if (_options.gallery) {
        engine::gallery::RegisterGalleryScene(engine, 0);
    } else {
        GameSceneOptions scenes;
        scenes.showDebug = _options.debug;
        scenes.adsOverrides = _options.ads;
        RegisterGameScenes(engine, scenes);
    }
    // Both branches above serve scene 0. It is loaded last, when the services, the cloud and the
    // display are in place for its components.
    engine.LoadSceneNow(0);

    if (!_options.headless) {
        engine.Run();
        return 0;
    }
    return RunHeadless();
}

int GameApp::RunHeadless() {
    auto& engine = *_parts->engine;
    auto* clock = _parts->virtualClock;
    // Plays one frame: the clock moves first, so the engine's step sees the new time.
    auto frame = [this, &engine, clock] {
        // Frame bounds are computed from the frame count, not by adding a rounded length, so no
        // error builds up. The first three frames last 33,333, 33,333 and 33,334 microseconds,
        // exactly 0.1 s together.
        engine::Micros before = _parts->frames * 1'000'000 / 30;
        engine::Micros after = (_parts->frames + 1) * 1'000'000 / 30;
        ++_parts->frames;
        clock->Advance(after - before);
        engine.Step();
    };
    auto* frontend = _parts->frontend.get();
    // The target gets the game through callbacks: one plays a frame, one jumps the UTC time, and
    // one takes a screenshot through the frontend.
    engine::UiDriverTarget target(
        engine, *_parts->ui, frame, [clock](engine::Ticks delta) { clock->JumpUtc(delta); },
        [frontend](const std::filesystem::path& file, std::string& error) {
            auto status = frontend->Screenshot(file);
            error = status.Message();
            return status.Ok();
        });

    // Ninety frames are 3 s of game time; a quit request ends them sooner. The accessibility tree
    // then goes to standard output, and the exit code is 0.
    if (_options.script.empty()) {
        // Without a script: a few seconds of the start scene, then what is on screen.
        for (int i = 0; i < 90 && !engine.QuitRequested(); ++i) {
            frame();
        }
        std::cout << engine::ui::Accessibility::Dump(engine::ui::Accessibility::Tree(*_parts->ui));
        return 0;
    }
    std::ifstream in(_options.script);
    // A script that cannot be read or parsed gives code 2 before any frame has run; otherwise the
    // driver's own code is returned.
    if (!in) {
        std::cerr << fmt::format("{}: cannot read the script\n", _options.script.string());
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    auto commands = engine::ParseScript(text.str());
    if (!commands.Ok()) {
        std::cerr << fmt::format("{}: {}\n", _options.script.string(), commands.Message());
        return 2;
    }
    engine::ScriptDriver driver(target, _options.script.string(), std::cout);
    driver.SetScreenshotDir(_options.screenshots.empty() ? _options.dataDir / "screenshots"
                                                         : _options.screenshots);
    // Let the start scene settle before the first line.
    frame();
    int code = driver.Run(commands.Value());
    std::cout << (code == 0 ? "script passed\n" : "script failed\n");
    return code;
}

}  // namespace talebound
