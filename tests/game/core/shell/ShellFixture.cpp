/*
 * Runs the game on a virtual clock over two temporary folders, one for content and one for saved
 * data. The constructor fills the content folder and creates an engine; Boot then loads the start
 * scene, and Frames or FramesUntil moves the clock and steps the engine. Restart replaces the
 * engine and its clock but keeps both folders, so saved data carries over and the test has to boot
 * again. The log capture and the system language hook are global, so the destructor undoes them.
 */
#include "tests/game/core/shell/ShellFixture.h"

#include <chrono>
#include <fstream>
#include <iostream>
#include <thread>

#include "engine/core/Log.h"
#include "engine/runtime/StandardServices.h"
#include "engine/ui/UiSystem.h"
#include "game/core/shell/GameManager.h"
#include "game/core/shell/GameScenes.h"
#include "game/core/shell/LogoLoad.h"
#include "game/core/shell/UIController.h"
#include "game/menu/MainMenu.h"
#include "game/ui/localization/UILocalizationManager.h"
#include "services/clouddb/CloudServices.h"

namespace shell_test {

namespace {

// Pastes its arguments into the JSON unescaped: groups and seasons must already be JSON arrays,
// and id and name must hold no quotes or backslashes.
std::string StoryInfo(const std::string& id, const std::string& name, const std::string& groups,
                      const std::string& seasons, bool isNew) {
    return R"({"format": 1, "storyName": ")" + name + R"(", "storyID": ")" + id +
           R"(", "tags": ["test"], "mainMenuGroups": )" + groups + R"(, "decription": "About )" +
           name + R"(.", "header": "art/)" + id + R"(/header.svg", "image": "art/)" + id +
           R"(/cover.svg", "background": "art/)" + id +
           R"(/preview.svg", "loadingBackgrounds": ["art/)" + id + R"(/loading.svg"],
            "endScreenBackground": "art/)" +
           id + R"(/end.svg", "seasons": )" + seasons + R"(, "itemsAsset": "stories/)" + id +
           R"(/items.EN.json", "isNew": )" + (isNew ? "true" : "false") + "}";
}

// Chapters count from 1. Season("lighthouse", 2, 5) ends with the address
// "stories/lighthouse/s2e5.json"; a count of 0 gives an empty list.
std::string Season(const std::string& id, int season, int count) {
    std::string series;
    for (int i = 1; i <= count; ++i) {
        series += (i > 1 ? ", " : "") + std::string(R"({"chapterName": "Chapter )") +
                  std::to_string(i) + R"(", "storyPrefabAsset": "stories/)" + id + "/s" +
                  std::to_string(season) + "e" + std::to_string(i) + R"(.json"})";
    }
    return R"({"seriesInfo": [)" + series + "]}";
}

}  // namespace

ShellTest::ShellTest() {
    engine::Log::SetTerminalOutput(false);
    // Capture begins before the engine is created, so LogText includes messages from its setup.
    engine::Log::StartCapture();
    namespace fs = std::filesystem;
    auto assets = testing_support::SourceDir() / "assets";
    for (const char* shared : {"ui", "config", "audio", "localization.csv"}) {
        // These are links into the project's own assets, so WriteContent must not be given
        // addresses below them: it would change the real files.
        fs::create_symlink(assets / shared, _content / shared);
    }
    WriteContent("catalogue/EN.json", R"({"format": 1, "language": "EN", "stories": [")" +
                                          std::string(LighthouseInfo) + R"(", ")" + OrchardInfo +
                                          R"("]})");
    // Lists the orchard alone, through the same story file as the English catalogue, so a test can
    // tell the catalogues apart by the missing lighthouse.
    WriteContent("catalogue/RU.json", R"({"format": 1, "language": "RU", "stories": [")" +
                                          std::string(OrchardInfo) + R"("]})");
    WriteContent(
        LighthouseInfo,
        StoryInfo("lighthouse", "The Lighthouse", R"(["Ongoing", "Fantasy"])",
                  "[" + Season("lighthouse", 1, 2) + ", " + Season("lighthouse", 2, 5) + "]",
                  true));
    WriteContent(OrchardInfo, StoryInfo("orchard", "The Orchard", R"(["Completed"])",
                                        "[" + Season("orchard", 1, 1) + "]", false));

    CreateEngine(engine::VirtualClock().UtcNow());
    // Fixes the language reported for the system, so the tests don't depend on the machine they
    // run on.
    talebound::UILocalizationManager::SystemLanguage() = [] { return std::string("en"); };
}

void ShellTest::CreateEngine(engine::Ticks utcStart) {
    auto clock = std::make_unique<engine::VirtualClock>(utcStart);
    // The engine takes ownership of the clock; this plain pointer is valid only as long as that
    // engine lives.
    _clock = clock.get();
    engine::Engine::Options options;
    options.dataDir = _data.Path();
    options.contentDir = _content.Path();
    _engine = std::make_unique<engine::Engine>(std::move(clock), options);
    auto status = engine::InstallStandardServices(*_engine);
    EXPECT_TRUE(status.Ok()) << status.Message();
    engine::ui::UiSystem::Install(*_engine);
    if (_embeddedCloud) {
        ProvideCloud();
    }
}

// The flag makes CreateEngine provide the cloud again after each Restart, while the direct call
// serves the engine that already exists.
void ShellTest::UseEmbeddedCloud() {
    _embeddedCloud = true;
    ProvideCloud();
}

void ShellTest::ProvideCloud() {
    // Makes a repeated call harmless: an engine that already has the service keeps it.
    if (Engine().Find<services::CloudServices>() != nullptr) {
        return;
    }
    auto cloud = services::MakeCloudServices("embedded", _data.Path(), Engine().MainQueue());
    ASSERT_TRUE(cloud.Ok()) << cloud.Message();
    Engine().Provide<services::CloudServices>(
        std::make_unique<services::CloudServices>(std::move(cloud.Value())));
}

// The jump and the normal frame length reach the engine in one step: Jump(10) advances it by about
// 10.033 seconds.
void ShellTest::Jump(double seconds) {
    _clock->Advance(engine::SecondsToMicros(seconds));
    Frames(1);
}

void ShellTest::Restart(double awaySeconds) {
    // Read before the reset, which destroys the clock. A tick is 100 nanoseconds, so 10 seconds
    // away adds 100,000,000 ticks.
    engine::Ticks utc = _clock->UtcNow() + static_cast<engine::Ticks>(awaySeconds * 1e7);
    // The old engine must be gone before a new one opens the same data directory; assigning over
    // it would leave both alive for a moment.
    _engine.reset();
    _frames = 0;
    CreateEngine(utc);
}

ShellTest::~ShellTest() {
    // Closed by hand so that shutdown still runs with the language hook set and the log captured.
    _engine.reset();
    talebound::UILocalizationManager::SystemLanguage() = {};
    engine::Log::StopCapture();
}

// Terminal output is off, so a failed test prints the captured log here. A derived fixture that
// overrides this must call it.
void ShellTest::TearDown() {
    if (HasFailure()) {
        std::cerr << "log:\n" << LogText() << "\n";
    }
}

void ShellTest::WriteContent(const std::string& address, const std::string& text) {
    auto path = _content.Path() / address;
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete on return.
    // An existing file is replaced.
    std::ofstream(path) << text;
}

void ShellTest::Boot() {
    // Scenes are registered per engine and must be known before one is loaded by index.
    talebound::RegisterGameScenes(Engine());
    Engine().LoadSceneNow(talebound::StartSceneIndex);
    ASSERT_NE(talebound::GameManager::Inst(), nullptr) << LogText();
}

void ShellTest::Frames(int count) {
    for (int i = 0; i < count; ++i) {
        // Taking differences of running totals avoids rounding drift: frames last 33333, 33333 and
        // 33334 microseconds, so 30 of them make exactly one second.
        engine::Micros before = _frames * 1'000'000 / 30;
        engine::Micros after = (_frames + 1) * 1'000'000 / 30;
        ++_frames;
        _clock->Advance(after - before);
        Engine().Step();
    }
}

bool ShellTest::FramesUntil(const std::function<bool()>& condition, double seconds) {
    // Fractions of a frame are dropped. The condition is tested before each frame and once after
    // the last, so one that already holds costs no frame.
    auto frames = static_cast<long long>(seconds * 30);
    for (long long i = 0; i < frames; ++i) {
        if (condition()) {
            return true;
        }
        Frames(1);
        // Worker threads read the files; give them a moment while the game waits on them.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return condition();
}

void ShellTest::BootToMenu() {
    Boot();
    ASSERT_TRUE(FramesUntil([this] { return Manager().IsLoaded(); }, 30));
    // The transition uncovers the menu.
    Frames(15);
}

// Looks the manager up on each call, because a restart or a language change replaces it; don't
// keep the reference across either.
talebound::GameManager& ShellTest::Manager() {
    auto* manager = talebound::GameManager::Inst();
    EXPECT_NE(manager, nullptr);
    return *manager;
}

talebound::MainMenu& ShellTest::Menu() {
    return *Manager().UIController()->MainMenu();
}

std::string ShellTest::LogoText() {
    auto* manager = talebound::GameManager::Inst();
    if (manager == nullptr || manager->UIController() == nullptr) {
        return "";
    }
    auto& logo = manager->UIController()->transitionLogo;
    // A logo under a hidden parent counts as hidden too, so "" can't tell a hidden logo from a
    // missing one.
    if (!logo || !logo->GetNode().ActiveInHierarchy() || !logo->loading) {
        return "";
    }
    return logo->loading->GetText();
}

std::string ShellTest::LogText() const {
    return engine::Log::Captured();
}

}  // namespace shell_test
