/*
 * Sends each log line to up to three places: an open file, an in-memory capture and standard
 * error. All of them live in one shared state whose mutex every public call that touches it holds
 * for its whole length, so lines from different threads don't interleave. File and capture keep
 * the colour markup, while the terminal copy goes through ToTerminal, which uses no shared log
 * state and takes no lock.
 */
#include "engine/core/Log.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <regex>

#include <fmt/format.h>

#include "engine/core/HexColour.h"

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::ofstream file;
    bool terminal = true;
    bool capturing = false;
    std::string captured;
};

// Built on first use, so logging works even from the constructors of other static objects.
LogState& State() {
    static LogState state;
    return state;
}

const char* LevelTag(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "";
        case LogLevel::Warning:
            return "warning: ";
        case LogLevel::Error:
            return "error: ";
    }
    return "";
}

}  // namespace

std::string Log::ToTerminal(std::string_view line, bool colour) {
    static const std::regex open(R"(<color=(#[0-9A-Fa-f]{6}(?:[0-9A-Fa-f]{2})?)>)");
    static const std::regex close("</color>");
    std::string text(line);
    if (!colour) {
        return std::regex_replace(std::regex_replace(text, open, ""), close, "");
    }
    std::string out;
    // Copies the text between tags and swaps each opening tag for an escape. In
    // "a<color=#FF0000>b" the match is at 1 with length 15, so "a" is copied, the escape for
    // 255;0;0 follows and last becomes 16. The iterator points into text, which must therefore
    // stay unchanged during the loop.
    auto begin = std::sregex_iterator(text.begin(), text.end(), open);
    size_t last = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
        const auto& m = *it;
        out.append(text, last, m.position() - last);
        // The pattern admits only what ParseHexRgba8 reads.
        Rgba8 c = ParseHexRgba8(m[1].str()).value_or(Rgba8{});
        out += fmt::format("\x1b[38;2;{};{};{}m", c.r, c.g, c.b);
        last = m.position() + m.length();
    }
    out.append(text, last, std::string::npos);
    return std::regex_replace(out, close, "\x1b[0m");
}

void Log::Write(LogLevel level, std::string_view line) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    std::string stored = fmt::format("{}{}", LevelTag(level), line);
    if (s.file.is_open()) {
        s.file << stored << '\n';
        // Flushed per line so that a crash right afterwards doesn't lose it.
        s.file.flush();
    }
    if (s.capturing) {
        s.captured += stored;
        s.captured += '\n';
    }
    if (s.terminal) {
        // Checked once per process: escapes are written only when standard error is a terminal,
        // not when it is redirected.
        static const bool colour = isatty(fileno(stderr)) != 0;
        std::string shown = ToTerminal(stored, colour);
        std::fprintf(stderr, "%s\n", shown.c_str());
    }
}

bool Log::OpenFile(const std::filesystem::path& path) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // With an error code a failed folder creation doesn't throw; the open below then decides the
    // result.
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    // A stream that is already open refuses a second open, so the previous file is closed first.
    s.file.close();
    s.file.open(path, std::ios::app);
    return s.file.is_open();
}

void Log::CloseFile() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.file.close();
}

void Log::SetTerminalOutput(bool enabled) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.terminal = enabled;
}

void Log::StartCapture() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.capturing = true;
    // Each capture starts empty, even when one was already running.
    s.captured.clear();
}

std::string Log::Captured() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.captured;
}

void Log::StopCapture() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.capturing = false;
    s.captured.clear();
}

}  // namespace engine
