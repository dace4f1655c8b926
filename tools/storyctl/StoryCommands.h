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
    // The player's diamonds when the chapter starts; paid options are bought from them.
    int diamonds = 100;
    // False: the chapter's run is left in memory for the process's exit to take back, which
    // frees it at once instead of command by command. Only for a process that ends right after.
    bool teardown = true;
    // Writes how long the load and the play took on `err` when the play ends, to profile a long
    // chapter.
    bool timings = false;
};
// Plays the chapter, reading each choice as a number on a line of `in` (and text input as a
// line). A paid option asks before it spends (a "y" line) and is refused when the diamonds are
// short; once bought it is free. Findings when it gets stuck; input ended when the choices run
// out.
int Play(const std::string& path, std::istream& in, std::ostream& out, std::ostream& err,
         const PlayOptions& options);

struct PathsOptions {
    // The folder addresses are resolved under; empty: found from each file (ContentRoot.h).
    std::string contentRoot;
    int commandsPerFrameLimit = 1'000'000;
    int silentFrameLimit = 20'000;
    // Distinct choice states per chapter past which the exploration stops.
    int maxStates = 20'000;
    // A progress line on `err` every so many runs.
    bool progress = false;
};
// Plays every path of each chapter (PathExplorer.h), the chapters of one story in series order
// with the values each ending of the previous chapter carries, and reports per chapter the paths
// and endings, then one line per finding: dead ends, loops without a way out, blocks no path
// reaches, items and emotions the story's item collection lacks, texts without a translation in
// the chapter of the other language. Findings when there is any.
int Paths(const std::vector<std::string>& chapters, const PathsOptions& options, std::ostream& out,
          std::ostream& err);

}  // namespace storyctl
