#pragma once

#include "engine/core/Engine.h"

namespace engine {

// The current frame's clocks in seconds, read from the running engine.
struct Time {
    static double DeltaTime() { return MicrosToSeconds(Engine::Current().Time().delta); }
    static double UnscaledDeltaTime() {
        return MicrosToSeconds(Engine::Current().Time().unscaledDelta);
    }
    static double GameTime() { return MicrosToSeconds(Engine::Current().Time().gameTime); }
    static double UnscaledTime() { return MicrosToSeconds(Engine::Current().Time().unscaledTime); }
    static double RealtimeSinceStartup() {
        return MicrosToSeconds(Engine::Current().GetClock().RealSinceStart());
    }
    static double TimeScale() { return Engine::Current().Time().timeScale; }
    static void SetTimeScale(double scale) { Engine::Current().SetTimeScale(scale); }
    static std::uint64_t FrameCount() { return Engine::Current().Time().frame; }
    // UTC now as 100-ns ticks since 0001-01-01.
    static Ticks UtcNow() { return Engine::Current().GetClock().UtcNow(); }
};

}  // namespace engine
