#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Math.h"
#include "engine/core/Result.h"

namespace engine {

// One visible text, button or field as a player (or a screen reader) meets it.
struct DriverElement {
    std::string path;
    std::string role;
    std::string label;
    Rect bounds;
};

// What a script can do to a running game. The headless game implements it over its real input,
// accessibility tree and renderer.
class DriverTarget {
public:
    virtual ~DriverTarget() = default;
    // Runs one frame of 1/30 s of game time.
    virtual void AdvanceFrame() = 0;
    virtual std::vector<DriverElement> Elements() = 0;
    // Taps the element whose label or path matches; false with a reason when there is none.
    virtual bool Tap(const DriverElement& element, std::string& error) = 0;
    virtual void Type(const std::string& text) = 0;
    virtual void Key(const std::string& name) = 0;
    virtual bool Screenshot(const std::filesystem::path& file, std::string& error) = 0;
    virtual void MoveUtcClock(Ticks delta) = 0;
    virtual bool QuitRequested() = 0;
};

// One parsed script line.
struct ScriptCommand {
    enum class Kind {
        Advance,
        WaitFor,
        Tap,
        Type,
        Key,
        Expect,
        ExpectNot,
        ExpectAt,
        Screenshot,
        Dump,
        Clock,
        Quit
    };
    Kind kind;
    int line = 0;
    std::string text;
    double seconds = 0;
    Ticks ticks = 0;
    std::string source;
    std::string path;  // expect-at: the element whose text is checked
};

// The longest a script line may advance or wait, in seconds of game time.
inline constexpr double kMaxScriptSeconds = 3600;
// The furthest a clock line may move the UTC clock, either way.
inline constexpr long long kMaxClockOffsetDays = 36'500;

// Parses a script: one command a line, '#' starts a comment line. Errors name the line. Every
// value is checked here, so a script that parses runs to its end in bounded time.
Result<std::vector<ScriptCommand>> ParseScript(const std::string& text);
// "+3d", "+2h30m", "+90s", "-1d": a signed duration of days, hours, minutes and seconds as ticks.
Result<Ticks> ParseClockOffset(const std::string& text);

// Runs a script against a target and reports each failure as "FILE:LINE: message".
class ScriptDriver {
public:
    ScriptDriver(DriverTarget& target, std::string scriptName, std::ostream& out);

    // The screenshots directory: screenshot names (relative, never leaving it) land there.
    void SetScreenshotDir(std::filesystem::path dir) { _screenshotDir = std::move(dir); }
    // Seconds that wait-for waits when the line gives none.
    void SetDefaultWait(double seconds) { _defaultWait = seconds; }

    // Returns the process exit code: 0 when every line held, 1 at the first failure.
    int Run(const std::vector<ScriptCommand>& commands);

    // A match for TEXT: a label that contains it, or a path that ends with it.
    static const DriverElement* FindElement(const std::vector<DriverElement>& elements,
                                            const std::string& text);

private:
    bool Execute(const ScriptCommand& command);
    bool Fail(const ScriptCommand& command, const std::string& message);
    void Frames(double seconds);

    DriverTarget& _target;
    std::string _scriptName;
    std::ostream& _out;
    std::filesystem::path _screenshotDir;
    double _defaultWait = 10.0;
};

}  // namespace engine
