#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace storyctl {

// The four jobs of the authoring tool. Each writes to `out` and returns the process's exit code.

// Checks every chapter (a directory means every .json file below it). 0 when all are clean;
// otherwise 1, with one "file:block:command: message" line per problem.
int Lint(const std::vector<std::string>& paths, std::ostream& out);
// Every block with its commands' summaries.
int Summary(const std::string& path, std::ostream& out);
// The block graph in Graphviz dot.
int Graph(const std::string& path, std::ostream& out);

struct PlayOptions {
    bool trace = false;
    double writingSpeed = 0;
};
// Plays the chapter, reading each choice as a number on a line of `in`. 0 at the chapter's end;
// 2 when the choices run out; 1 for a chapter that does not load or gets stuck.
int Play(const std::string& path, std::istream& in, std::ostream& out, const PlayOptions& options);

}  // namespace storyctl
