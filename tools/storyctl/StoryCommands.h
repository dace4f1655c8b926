#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace storyctl {

// The four jobs of the authoring tool. Each writes its answer to `out`, its errors to `err`, and
// returns the process's exit code (ExitCode.h).

struct LintOptions {
    // The folder addresses are resolved under; empty: found from each file (ContentRoot.h).
    std::string contentRoot;
};
// Checks every file (a directory means every .json, .cpp and .h file below it): chapters, story
// infos, item collections, catalogues, prefabs, and the localisation keys of code. Findings with
// one "file:block:command type: message" line each.
int Lint(const std::vector<std::string>& paths, const LintOptions& options, std::ostream& out,
         std::ostream& err);
// Every block with its commands' summaries.
int Summary(const std::string& path, std::ostream& out, std::ostream& err);
// The block graph in Graphviz dot.
int Graph(const std::string& path, std::ostream& out, std::ostream& err);

struct PlayOptions {
    bool trace = false;
    double writingSpeed = 0;
    // Past these the chapter counts as stuck (PlayWatch.h).
    int commandsPerFrameLimit = 1'000'000;
    int silentFrameLimit = 100'000;
};
// Plays the chapter, reading each choice as a number on a line of `in` (and text input as a
// line). Findings when it gets stuck; input ended when the choices run out.
int Play(const std::string& path, std::istream& in, std::ostream& out, std::ostream& err,
         const PlayOptions& options);

}  // namespace storyctl
