// The headless script language: parsing, and running what parses against a screen that does
// nothing, so that every value the parser lets through is one the driver can run.
#include <sstream>

#include "engine/driver/ScriptDriver.h"
#include "fuzz/FuzzEngine.h"

namespace {

class NullScreen final : public engine::DriverTarget {
public:
    long long frames = 0;
    void AdvanceFrame() override { ++frames; }
    std::vector<engine::DriverElement> Elements() override {
        return {{"Menu/Play", "button", "Play", {0, 0, 10, 10}}};
    }
    bool Tap(const engine::DriverElement&, std::string&) override { return true; }
    void Type(const std::string&) override {}
    void Key(const std::string&) override {}
    bool Screenshot(const std::filesystem::path&, std::string&) override { return true; }
    void MoveUtcClock(engine::Ticks) override {}
    bool QuitRequested() override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(fuzz::Text(data, size));
    auto parsed = engine::ParseScript(text);
    (void)engine::ParseClockOffset(text);
    if (!parsed.Ok())
        return 0;
    // Waits are bounded by the parser; a few lines of long waits still make many frames, so the
    // run is sampled: only scripts of a bounded total are played.
    double seconds = 0;
    for (const auto& c : parsed.Value())
        seconds += c.seconds;
    if (seconds > 600)
        return 0;
    NullScreen screen;
    std::ostringstream out;
    engine::ScriptDriver driver(screen, "fuzz.script", out);
    driver.SetScreenshotDir("/nonexistent-fuzz-screens");
    driver.SetDefaultWait(0.1);
    (void)driver.Run(parsed.Value());
    return 0;
}
