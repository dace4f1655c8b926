#pragma once

#include <filesystem>
#include <functional>
#include <memory>

namespace engine {
class Engine;
class Frontend;
class VirtualClock;
}  // namespace engine

namespace bench_game {

// The headless game as the talebound program builds it: the engine on a virtual clock, the
// standard services, the UI, the embedded cloud, the headless renderer and the game's scenes, on
// a fresh data directory of its own and the project's content. Frames run as fast as the CPU
// allows, each 1/30 s of game time.
class HeadlessGame {
public:
    // `draw`: with the headless renderer, as the program runs; without it nothing is drawn and
    // texts are measured by the UI's own estimate.
    explicit HeadlessGame(bool draw = true);
    ~HeadlessGame();
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    engine::Engine& Engine() { return *_engine; }
    // Loads the start scene.
    void Start();
    void Frame();
    // Runs frames until `done` holds; false after `realSeconds` on the real clock.
    bool FramesUntil(const std::function<bool()>& done, double realSeconds = 30);
    // The main menu is up and takes taps: loaded, the logo gone, no transition running.
    bool MenuInteractive();

private:
    std::filesystem::path _dataDir;
    engine::VirtualClock* _clock = nullptr;
    std::unique_ptr<engine::Engine> _engine;
    std::unique_ptr<engine::Frontend> _frontend;
    long long _frames = 0;
};

}  // namespace bench_game
