#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/assets/AssetLoader.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PreferenceStore.h"
#include "tests/support/TempDir.h"

namespace talebound {
class GameManager;
class MainMenu;
}  // namespace talebound

namespace shell_test {

// The game's start scene on a real engine (virtual clock, real preference store, real asset loader,
// the UI system, no cloud: the player is autonomic) over a small content folder: the project's
// screens, table and config, and a fixture catalogue of two stories. "lighthouse" has seasons of 2
// and 5 chapters and sits in Ongoing and Fantasy; "orchard" has one chapter and is Completed.
class ShellTest : public ::testing::Test {
protected:
    static constexpr const char* LighthouseInfo = "stories/lighthouse/story.EN.json";
    static constexpr const char* OrchardInfo = "stories/orchard/story.EN.json";
    static constexpr const char* LighthouseItems = "stories/lighthouse/items.EN.json";

    ShellTest();
    ~ShellTest() override;
    void TearDown() override;

    engine::Engine& Engine() { return *_engine; }
    engine::PreferenceStore& Prefs() { return Engine().Service<engine::PreferenceStore>(); }
    engine::AssetLoader& Loader() { return Engine().Service<engine::AssetLoader>(); }
    const std::filesystem::path& DataDir() const { return _data.Path(); }
    const std::filesystem::path& ContentDir() const { return _content.Path(); }

    // Gives this run and every restart the embedded cloud in the data directory, as the game's
    // default `--cloud embedded` does; call before Boot.
    void UseEmbeddedCloud();

    // Builds the start scene as the game does.
    void Boot();
    // Runs frames until `condition` holds, at most `seconds` of game time; real time passes too,
    // since assets load on worker threads.
    bool FramesUntil(const std::function<bool()>& condition, double seconds = 20.0);
    void Frames(int count);
    // Boots and runs until the main menu is interactive.
    void BootToMenu();

    talebound::GameManager& Manager();
    talebound::MainMenu& Menu();
    // The logo screen's text, or "" when it is hidden.
    std::string LogoText();
    std::string LogText() const;

    void WriteContent(const std::string& address, const std::string& text);

    engine::VirtualClock& Clock() { return *_clock; }
    // Moves real and UTC time by `seconds` within one frame, as a long frame does.
    void Jump(double seconds);
    // Closes the game and starts it again on the same data directory, `awaySeconds` of UTC time
    // later (the preference store is the one the first run wrote).
    void Restart(double awaySeconds);

private:
    void CreateEngine(engine::Ticks utcStart);
    void ProvideCloud();

    testing_support::TempDir _data;
    testing_support::TempDir _content;
    engine::VirtualClock* _clock = nullptr;
    std::unique_ptr<engine::Engine> _engine;
    long long _frames = 0;
    bool _embeddedCloud = false;
};

}  // namespace shell_test
