#pragma once

#include <ostream>
#include <string_view>

namespace storyctl {

// What the process's exit status tells a script. Findings about the content (lint problems, a
// chapter that gets stuck in play) are the tool's answer; the errors below mean it could not
// give one. The numbers of the errors are those of sysexits.h.
namespace exit_code {
constexpr int Ok = 0;
// Lint found problems, or play stopped on a fault of the chapter (stuck, looping, locked).
constexpr int Findings = 1;
// Play ran out of choices on standard input.
constexpr int InputEnded = 2;
// The command line is wrong: unknown command or option, a missing argument.
constexpr int Usage = 64;
// A file named on the command line is missing, unreadable, or not a chapter at all.
constexpr int BadInput = 65;
// The tool itself failed (out of memory, a store that does not open).
constexpr int Runtime = 70;
}  // namespace exit_code

// Every error the tool reports goes to standard error as one line: "storyctl: error: message".
inline void ReportError(std::ostream& err, std::string_view message) {
    err << "storyctl: error: " << message << '\n';
}

}  // namespace storyctl
