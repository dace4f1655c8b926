/*
 * Runs an engine frame by frame on a virtual clock, so a test decides how much game time passes.
 * The constructors delegate to the last one, which settles the data directory, starts log capture
 * and hands the clock to the engine. The methods that run frames all go through StepOneFrame,
 * which advances the clock and then steps the engine; they share _framesRun, the count its
 * rounding depends on.
 */
#include "tests/support/EngineHarness.h"

#include <cmath>
#include <thread>

#include "engine/core/Log.h"
#include "engine/runtime/StandardServices.h"

namespace testing_support {

EngineHarness::EngineHarness() : EngineHarness(std::filesystem::path()) {}

EngineHarness::EngineHarness(const std::filesystem::path& dataDir)
    : EngineHarness(dataDir, SourceDir() / "assets") {}

EngineHarness::EngineHarness(const std::filesystem::path& dataDir,
                             const std::filesystem::path& contentDir)
    : _dataPath(dataDir) {
    if (_dataPath.empty()) {
        _dataPath = _dataDir.emplace().Path();
    }
    engine::Log::SetTerminalOutput(false);
    engine::Log::StartCapture();
    auto clock = std::make_unique<engine::VirtualClock>();
    // Taken before the clock moves into the engine, which owns it from then on; the pointer is
    // good only while the engine lives.
    _clock = clock.get();
    engine::Engine::Options options;
    options.dataDir = _dataPath;
    options.contentDir = contentDir;
    _engine = std::make_unique<engine::Engine>(std::move(clock), options);
}

EngineHarness::~EngineHarness() {
    // The engine goes first, so what it logs while shutting down is still captured and its data
    // directory is still there.
    _engine.reset();
    engine::Log::StopCapture();
}

void EngineHarness::InstallStandardServices() {
    auto status = engine::InstallStandardServices(*_engine);
    EXPECT_TRUE(status.Ok()) << status.Message();
}

void EngineHarness::StepOneFrame() {
    // Frames are exactly 1/30 s on average: the rounding of one frame is made up by the next.
    engine::Micros before = _framesRun * 1'000'000 / 30;
    // The first three frames end at 33333, 66666 and 100000, so they last 33333, 33333 and 33334
    // microseconds.
    engine::Micros after = (_framesRun + 1) * 1'000'000 / 30;
    ++_framesRun;
    _clock->Advance(after - before);
    _engine->Step();
}

void EngineHarness::Frames(int count) {
    for (int i = 0; i < count; ++i) {
        StepOneFrame();
    }
}

void EngineHarness::Advance(double seconds) {
    auto frames = std::max<long long>(1, std::llround(seconds * 30.0));
    for (long long i = 0; i < frames; ++i) {
        StepOneFrame();
    }
}

bool EngineHarness::AdvanceUntil(const std::function<bool()>& condition, double maxSeconds) {
    engine::Micros limit = engine::SecondsToMicros(maxSeconds);
    // The condition is checked before each frame. A limit of 10 seconds allows 301 frames, since
    // 300 × 33333 = 9999900 is still within it; a limit of 0 allows one.
    for (engine::Micros passed = 0; passed <= limit; passed += FrameMicros) {
        if (condition()) {
            return true;
        }
        StepOneFrame();
    }
    return condition();
}

bool EngineHarness::WaitUntil(const std::function<bool()>& condition,
                              std::chrono::milliseconds realLimit) {
    auto deadline = std::chrono::steady_clock::now() + realLimit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            // One last look, for work that finished between the check above and the deadline.
            return condition();
        }
        StepOneFrame();
        // Gives the worker the processor instead of spinning through game time.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::string EngineHarness::LogText() const {
    return engine::Log::Captured();
}

}  // namespace testing_support
