#include <iostream>

#include <CLI/CLI.hpp>

#include "engine/core/Log.h"
#include "tools/storyctl/StoryCommands.h"

namespace {

int Run(int argc, char** argv) {
    // The tool writes much and reads little; C streams are not used beside these.
    std::ios::sync_with_stdio(false);
    CLI::App app{"storyctl: check, print and play Talebound chapters"};
    app.require_subcommand(1);

    std::vector<std::string> lintPaths;
    auto* lint = app.add_subcommand(
        "lint", "Check chapters; exits non-zero with file:block:command: message lines");
    lint->add_option("paths", lintPaths, "Chapter files or folders")->required();

    std::string chapter;
    auto* summary = app.add_subcommand("summary", "Print every block with its commands' summaries");
    summary->add_option("chapter", chapter, "Chapter file")->required();
    auto* graph = app.add_subcommand("graph", "Print the block graph as Graphviz dot");
    graph->add_option("chapter", chapter, "Chapter file")->required();

    storyctl::PlayOptions playOptions;
    bool verbose = false;
    auto* play = app.add_subcommand(
        "play", "Play a chapter in the terminal; choices are numbers read from standard input");
    play->add_option("chapter", chapter, "Chapter file")->required();
    play->add_flag("--trace", playOptions.trace, "Print every command as it starts");
    play->add_option("--speed", playOptions.writingSpeed,
                     "Typing speed in characters per second (0: at once)");
    play->add_flag("--log", verbose, "Show the runtime's log lines");

    CLI11_PARSE(app, argc, argv);
    engine::Log::SetTerminalOutput(verbose);

    if (*lint) {
        return storyctl::Lint(lintPaths, std::cout);
    }
    if (*summary) {
        return storyctl::Summary(chapter, std::cout);
    }
    if (*graph) {
        return storyctl::Graph(chapter, std::cout);
    }
    return storyctl::Play(chapter, std::cin, std::cout, playOptions);
}

}  // namespace

int main(int argc, char** argv) {
    // A failure nobody expected (out of memory, a stream that throws) ends the run with a line
    // rather than an abort.
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "storyctl: " << error.what() << '\n';
        return 1;
    }
}
