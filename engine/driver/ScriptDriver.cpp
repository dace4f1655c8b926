/*
 * Reads a script into commands and plays them against a running game through DriverTarget.
 * ParseScript turns each line that is neither blank nor a comment into a ScriptCommand and gives
 * up at the first bad one, so a refused script leaves Run nothing to play. Run hands the commands
 * to Execute in order; Execute looks up elements with FindElement, calls the target and lets
 * frames pass, and Fail writes the reason for a failure to the output. Time is counted in frames
 * of 1/30 s, not in real time.
 */
#include "engine/driver/ScriptDriver.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <ostream>
#include <sstream>

#include <fmt/format.h>

namespace engine {
namespace {

std::string Trim(std::string_view s) {
    // The '\r' is in the set because getline leaves it at the end of lines that close with CR LF.
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) {
        return {};
    }
    size_t e = s.find_last_not_of(" \t\r");
    return std::string(s.substr(b, e - b + 1));
}

std::string Unquote(std::string s) {
    // Only one outer pair goes. The size check matters for a lone quote, where front and back are
    // the same character; it stays as text.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') {
        return s.substr(1, s.size() - 2);
    }
    return s;
}

// A finite number, the whole text.
bool ParseNumber(const std::string& text, double& value) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [at, ec] = std::from_chars(begin, end, value);
    // from_chars stops at the first character it can't use, so "5s" is refused only by the check
    // against the end. It also reads "inf" and "nan", which isfinite refuses. `value` may have
    // been written even when the result is false.
    return ec == std::errc{} && at == end && std::isfinite(value);
}

// A number of seconds a script may advance or wait: at most an hour of game time (108,000
// frames), so that no line can keep a run busy for ever.
bool ParseSeconds(const std::string& text, double& seconds) {
    return ParseNumber(text, seconds) && seconds >= 0 && seconds <= kMaxScriptSeconds;
}

// A screenshot name stays inside the screenshot folder: relative, with no ".." in it.
bool IsInsideName(const std::string& name) {
    std::filesystem::path path(name);
    if (path.empty() || path.is_absolute() || path.has_root_name() || path.has_root_directory())
        return false;
    // A ".." is refused wherever it stands, so "a/../b.png" fails although it would lead back
    // inside. The last check refuses names that end in a slash, such as "shots/".
    for (const auto& part : path) {
        if (part == "..")
            return false;
    }
    return !path.filename().empty();
}

}  // namespace

// Adds up pairs of a number and a unit: "+2h30m" is 2 * 3,600 + 30 * 60 = 9,000 seconds' worth of
// ticks. Units may come in any order and may repeat. The sum is kept as a magnitude and gets its
// sign at the end, so one limit serves both directions.
Result<Ticks> ParseClockOffset(const std::string& text) {
    if (text.size() < 2 || (text[0] != '+' && text[0] != '-')) {
        return Error{
            fmt::format("clock offset '{}' must start with + or -, as in +3d or +2h30m", text)};
    }
    auto tooFar = [&] {
        return Error{fmt::format("clock offset '{}' moves the clock by more than {} days", text,
                                 kMaxClockOffsetDays)};
    };
    const Ticks limit = kMaxClockOffsetDays * 86'400 * TicksPerSecond;
    Ticks sign = text[0] == '-' ? -1 : 1;
    Ticks total = 0;
    size_t i = 1;
    while (i < text.size()) {
        size_t start = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
        }
        // The first test catches a missing number, as in "+d", and the second a missing unit, as
        // in "+3".
        if (start == i || i == text.size()) {
            return Error{
                fmt::format("clock offset '{}' needs a number and a unit (d, h, m or s)", text)};
        }
        Ticks amount = 0;
        auto [end, ec] = std::from_chars(text.data() + start, text.data() + i, amount);
        // The range holds digits only, so being too large is the one way this can fail.
        if (ec == std::errc::result_out_of_range)
            return tooFar();
        Ticks unit = 0;
        switch (text[i]) {
            case 'd':
                unit = 86'400 * TicksPerSecond;
                break;
            case 'h':
                unit = 3'600 * TicksPerSecond;
                break;
            case 'm':
                unit = 60 * TicksPerSecond;
                break;
            case 's':
                unit = TicksPerSecond;
                break;
            default:
                return Error{
                    fmt::format("clock offset '{}' has an unknown unit '{}'", text, text[i])};
        }
        Ticks part = 0;
        // The builtins return true on overflow, and the order matters: `part` is added only once
        // the product is known to fit. No part is negative, so a total past the limit can't come
        // back under it and the parse may stop here.
        if (__builtin_mul_overflow(amount, unit, &part) ||
            __builtin_add_overflow(total, part, &total) || total > limit)
            return tooFar();
        ++i;
    }
    return sign * total;
}

Result<std::vector<ScriptCommand>> ParseScript(const std::string& text) {
    using Kind = ScriptCommand::Kind;
    std::vector<ScriptCommand> commands;
    std::istringstream in(text);
    std::string raw;
    int lineNumber = 0;
    while (std::getline(in, raw)) {
        ++lineNumber;
        std::string line = Trim(raw);
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // A line without a blank is all verb: substr takes npos as "to the end", and the rest
        // stays empty.
        size_t space = line.find_first_of(" \t");
        std::string verb = line.substr(0, space);
        std::string rest = space == std::string::npos ? "" : Trim(line.substr(space + 1));
        // Quit is only a placeholder until a branch below sets the kind. The trimmed line is kept
        // as the source that Fail prints.
        ScriptCommand c{Kind::Quit, lineNumber, {}, 0, 0, line, {}};
        // Works on the current `rest` and `c` by reference. The emptiness check comes after
        // unquoting, so a bare pair of quotes counts as no argument.
        auto needText = [&](Kind kind) -> bool {
            c.kind = kind;
            c.text = Unquote(rest);
            return !c.text.empty();
        };
        bool ok = true;
        std::string problem;
        if (verb == "advance") {
            c.kind = Kind::Advance;
            ok = ParseSeconds(rest, c.seconds);
            problem =
                fmt::format("advance takes a number of seconds from 0 to {}", kMaxScriptSeconds);
        } else if (verb == "wait-for") {
            c.kind = Kind::WaitFor;
            // A negative value means that the line gives no time-out, and Execute then uses the
            // default wait. Zero can't serve for this because it is a valid time-out.
            c.seconds = -1;
            // An optional time-out in seconds may follow the text.
            size_t last = rest.find_last_of(" \t");
            double seconds = 0;
            problem = "wait-for takes a text and an optional number of seconds";
            // `wait-for Level 3` thus waits 3 seconds for "Level", while `wait-for "Level 3"`
            // keeps the number, since the last word is then `3"`. A lone number, as in `wait-for
            // 5`, has no blank before it and is the text.
            if (last != std::string::npos && ParseNumber(rest.substr(last + 1), seconds)) {
                // A number at the end is the time-out, never part of the text.
                c.seconds = seconds;
                rest = Trim(rest.substr(0, last));
                if (!(seconds >= 0 && seconds <= kMaxScriptSeconds)) {
                    ok = false;
                    problem = fmt::format("wait-for waits from 0 to {} seconds", kMaxScriptSeconds);
                }
            }
            c.text = Unquote(rest);
            ok = ok && !c.text.empty();
        } else if (verb == "tap" || verb == "expect" || verb == "expect-not" || verb == "key" ||
                   verb == "screenshot") {
            Kind kind = verb == "tap"          ? Kind::Tap
                        : verb == "expect"     ? Kind::Expect
                        : verb == "key"        ? Kind::Key
                        : verb == "screenshot" ? Kind::Screenshot
                                               : Kind::ExpectNot;
            ok = needText(kind);
            problem = verb + " takes an argument";
            if (ok && kind == Kind::Screenshot && !IsInsideName(c.text)) {
                ok = false;
                problem = fmt::format(
                    "screenshot '{}' must be a file name inside the screenshot folder (relative, "
                    "without '..')",
                    c.text);
            }
        } else if (verb == "expect-at") {
            // "expect-at PATH = TEXT": the element at PATH (or whose path ends with it) shows
            // exactly TEXT, when the same text may also be elsewhere on screen.
            c.kind = Kind::ExpectAt;
            // The first " = " splits the line, so the text may contain another one but the path
            // may not.
            size_t equals = rest.find(" = ");
            problem = "expect-at takes a path, ' = ' and a text";
            ok = equals != std::string::npos;
            if (ok) {
                c.path = Trim(rest.substr(0, equals));
                c.text = Unquote(Trim(rest.substr(equals + 3)));
                ok = !c.path.empty() && !c.text.empty();
            }
        } else if (verb == "type") {
            c.kind = Kind::Type;
            // Unlike the commands that go through needText, this one accepts an empty text. Quotes
            // keep blanks at either end, which Trim would otherwise remove.
            c.text = Unquote(rest);
        } else if (verb == "dump") {
            c.kind = Kind::Dump;
        } else if (verb == "quit") {
            c.kind = Kind::Quit;
        } else if (verb == "clock") {
            c.kind = Kind::Clock;
            auto offset = ParseClockOffset(rest);
            ok = offset.Ok();
            if (ok) {
                c.ticks = offset.Value();
            } else {
                problem = offset.Message();
            }
        } else {
            ok = false;
            problem = fmt::format("unknown command '{}'", verb);
        }
        if (!ok) {
            return Error{fmt::format("line {}: {}", lineNumber, problem)};
        }
        commands.push_back(std::move(c));
    }
    return commands;
}

// The target and the stream are held by reference, so both must outlive the driver.
ScriptDriver::ScriptDriver(DriverTarget& target, std::string scriptName, std::ostream& out)
    : _target(target), _scriptName(std::move(scriptName)), _out(out) {}

// Tries exact labels, then paths, then partial labels, and takes the first hit in list order
// within each pass. The result points into `elements`, so the caller must keep that vector alive
// while using it.
const DriverElement* ScriptDriver::FindElement(const std::vector<DriverElement>& elements,
                                               const std::string& text) {
    // An exact label beats a partial one, so "Play" does not pick "Play again".
    for (auto& e : elements) {
        if (e.label == text) {
            return &e;
        }
    }
    for (auto& e : elements) {
        // The added slash makes the match begin at a path step: "Play" finds "Menu/Play" but not
        // "Menu/Replay".
        if (e.path == text || (e.path.size() > text.size() && e.path.ends_with("/" + text))) {
            return &e;
        }
    }
    for (auto& e : elements) {
        if (e.label.find(text) != std::string::npos) {
            return &e;
        }
    }
    return nullptr;
}

void ScriptDriver::Frames(double seconds) {
    // Half a second is 15 frames. At least one frame is asked for, so `advance 0` still runs one
    // unless the game has already been asked to quit.
    auto frames = std::max<long long>(1, std::llround(seconds * 30.0));
    for (long long i = 0; i < frames && !_target.QuitRequested(); ++i) {
        _target.AdvanceFrame();
    }
}

// Returns false in every case, so that Execute can report and fail in one return statement.
bool ScriptDriver::Fail(const ScriptCommand& command, const std::string& message) {
    _out << fmt::format("{}:{}: {}: {}\n", _scriptName, command.line, command.source, message);
    return false;
}

bool ScriptDriver::Execute(const ScriptCommand& c) {
    using Kind = ScriptCommand::Kind;
    switch (c.kind) {
        case Kind::Advance:
            Frames(c.seconds);
            return true;
        case Kind::WaitFor: {
            double limit = c.seconds >= 0 ? c.seconds : _defaultWait;
            auto frames = std::llround(limit * 30.0);
            // Ten seconds make 300 frames and up to 301 looks, the first before any frame has run;
            // a time-out of 0 therefore still looks once. The look comes before the quit check, so
            // a text shown by the frame that quit the game still counts.
            for (long long i = 0; i <= frames; ++i) {
                if (FindElement(_target.Elements(), c.text) != nullptr) {
                    return true;
                }
                if (_target.QuitRequested()) {
                    break;
                }
                _target.AdvanceFrame();
            }
            return Fail(c, fmt::format("'{}' did not appear within {} s", c.text, limit));
        }
        case Kind::Tap: {
            // The list needs a name here because `element` points into it until the tap is done.
            auto elements = _target.Elements();
            const DriverElement* element = FindElement(elements, c.text);
            if (element == nullptr) {
                return Fail(c, fmt::format("nothing labelled '{}' is on screen", c.text));
            }
            std::string error;
            if (!_target.Tap(*element, error)) {
                return Fail(c, error);
            }
            // One frame passes before the next line, which then sees the screen after the tap has
            // had a frame to act.
            _target.AdvanceFrame();
            return true;
        }
        case Kind::Type:
            _target.Type(c.text);
            _target.AdvanceFrame();
            return true;
        case Kind::Key:
            _target.Key(c.text);
            _target.AdvanceFrame();
            return true;
        case Kind::Expect:
            if (FindElement(_target.Elements(), c.text) == nullptr) {
                return Fail(c, fmt::format("'{}' is not on screen", c.text));
            }
            return true;
        case Kind::ExpectAt: {
            auto elements = _target.Elements();
            // Several elements can match the path, and one with the exact text is enough. The
            // first match is remembered only for the failure message.
            const DriverElement* found = nullptr;
            for (const auto& e : elements) {
                if (e.path == c.path ||
                    (e.path.size() > c.path.size() && e.path.ends_with("/" + c.path))) {
                    if (e.label == c.text) {
                        return true;
                    }
                    found = found != nullptr ? found : &e;
                }
            }
            if (found == nullptr) {
                return Fail(c, fmt::format("nothing is on screen at '{}'", c.path));
            }
            return Fail(
                c, fmt::format("'{}' shows '{}', not '{}'", found->path, found->label, c.text));
        }
        case Kind::ExpectNot: {
            auto elements = _target.Elements();
            // FindElement also accepts partial labels, so `expect-not Play` fails while "Play
            // again" is showing.
            if (const auto* e = FindElement(elements, c.text)) {
                return Fail(c, fmt::format("'{}' is on screen at {}", c.text, e->path));
            }
            return true;
        }
        case Kind::Screenshot: {
            // ParseScript makes the same check, but Run accepts any list of commands, including
            // one built by hand.
            if (!IsInsideName(c.text)) {
                return Fail(c, "a screenshot must stay inside the screenshot folder");
            }
            // Without a screenshot folder the name is relative to the working directory.
            std::filesystem::path file =
                _screenshotDir.empty() ? std::filesystem::path(c.text) : _screenshotDir / c.text;
            std::string error;
            if (!_target.Screenshot(file, error)) {
                return Fail(c, error);
            }
            _out << fmt::format("screenshot {}\n", file.string());
            return true;
        }
        case Kind::Dump:
            for (auto& e : _target.Elements()) {
                _out << fmt::format("{} [{}] \"{}\" ({:.0f},{:.0f} {:.0f}x{:.0f})\n", e.path,
                                    e.role, e.label, e.bounds.x, e.bounds.y, e.bounds.width,
                                    e.bounds.height);
            }
            return true;
        case Kind::Clock:
            _target.MoveUtcClock(c.ticks);
            _target.AdvanceFrame();
            return true;
        case Kind::Quit:
            return true;
    }
    return true;
}

int ScriptDriver::Run(const std::vector<ScriptCommand>& commands) {
    for (auto& c : commands) {
        // Failure is tested before quitting, so a wait-for cut short by the game's end still gives
        // 1. Lines after a quit are skipped and don't count as failures.
        if (!Execute(c)) {
            return 1;
        }
        // A line that quit the game (Ctrl+Q, a quit button) ends the run like `quit`.
        if (c.kind == ScriptCommand::Kind::Quit || _target.QuitRequested()) {
            break;
        }
    }
    return 0;
}

}  // namespace engine
