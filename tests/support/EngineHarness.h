#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "tests/support/TempDir.h"

namespace testing_support {

// A whole engine for a test: a virtual clock, a fresh data directory, the project's assets as the
// content root, and frames advanced on demand. Log lines are captured, not printed.
class EngineHarness {
public:
    static constexpr engine::Micros FrameMicros = 33'333;

    EngineHarness();
    // An engine on an existing data directory, as a second run of the game on the same device
    // finds it.
    explicit EngineHarness(const std::filesystem::path& dataDir);
    // The same, playing from another content folder than the project's assets.
    EngineHarness(const std::filesystem::path& dataDir, const std::filesystem::path& contentDir);
    ~EngineHarness();

    engine::Engine& Engine() { return *_engine; }
    // Provides the preference store (in this harness's data directory), the asset loader and the
    // tween manager, as the game has them.
    void InstallStandardServices();
    engine::VirtualClock& Clock() { return *_clock; }
    const std::filesystem::path& DataDir() const { return _dataPath; }

    // Runs round(seconds × 30) frames of 1/30 s (at least one).
    void Advance(double seconds);
    void Frames(int count);
    // Runs frames until the condition holds; false if it still does not after maxSeconds of game
    // time. Only for conditions that game time alone brings about.
    bool AdvanceUntil(const std::function<bool()>& condition, double maxSeconds = 10.0);
    // Runs frames, pausing briefly in real time between them, until the condition holds; false if
    // it still does not when realLimit has passed on the real clock. For conditions that wait on
    // work of a real thread (a file load), which takes real time however fast frames run.
    bool WaitUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds realLimit = std::chrono::seconds(20));
    std::string LogText() const;

private:
    void StepOneFrame();

    // Made only when the caller gives no data folder.
    std::optional<TempDir> _dataDir;
    std::filesystem::path _dataPath;
    long long _framesRun = 0;
    engine::VirtualClock* _clock = nullptr;
    std::unique_ptr<engine::Engine> _engine;
};

// A fixture for tests that need an engine.
class EngineTest : public ::testing::Test {
protected:
    EngineHarness harness;
    engine::Engine& engine() { return harness.Engine(); }
    void Advance(double seconds) { harness.Advance(seconds); }
};

}  // namespace testing_support
