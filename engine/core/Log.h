#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// The process-wide log: one line per call, to the terminal and, once opened, to a file.
// The game's <color=#RRGGBB>…</color> markup is written to the file as it stands and turned into
// ANSI colour on a terminal.
class Log {
public:
    static void Info(std::string_view line) { Write(LogLevel::Info, line); }
    static void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
    static void Error(std::string_view line) { Write(LogLevel::Error, line); }
    static void Write(LogLevel level, std::string_view line);

    // Appends every later line to this file (created with its folder when missing).
    static bool OpenFile(const std::filesystem::path& path);
    static void CloseFile();

    // Lines also go to standard error; tests switch it off to keep their output readable.
    static void SetTerminalOutput(bool enabled);

    // Turns the colour markup into ANSI escapes (or strips it when colour is off).
    static std::string ToTerminal(std::string_view line, bool colour);

    // Keeps the last lines in memory so tests can assert on what was logged.
    static void StartCapture();
    static std::string Captured();
    static void StopCapture();
};

}  // namespace engine
