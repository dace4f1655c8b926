#include <malloc.h>
#include <unistd.h>

#include <iostream>

#include <CLI/CLI.hpp>

#include "engine/core/Log.h"
#include "tools/storyctl/ExitCode.h"
#include "tools/storyctl/StoryCommands.h"

namespace {

// A long chapter's commands taken apart one by one cost a tenth of its play; the process's exit
// takes the memory back at once. Builds with the address sanitizer take everything apart, so that
// its leak check still sees what the tool would leak.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool TeardownAtExit = true;
#else
constexpr bool TeardownAtExit = false;
#endif

constexpr const char* ExitCodes =
    "Exit codes:\n"
    "  0   done: lint and paths found nothing, play reached the chapter's end\n"
    "  1   findings: lint or paths found problems, or play stopped on a fault of the chapter\n"
    "      (stuck, looping without waiting, every option locked)\n"
    "  2   play: standard input ran out of choices\n"
    "  64  usage: an unknown command or option, a missing argument\n"
    "  65  bad input: a file that is missing, unreadable or not a chapter at all\n"
    "  70  runtime: the tool itself failed\n"
    "Answers go to standard output; errors to standard error as \"storyctl: error: message\".";

// A chapter is read whole and parsed, and its text and the parser's index of it are let go of
// before its commands are made. Kept in the heap rather than handed back to the system (as blocks
// of more than 128 KiB are by default), that memory takes the commands without a first-touch page
// fault for each of its pages. The play ends with the process; what the heap keeps goes with it.
void KeepLargeBlocksInTheHeap() {
    mallopt(M_MMAP_MAX, 0);
    // What is freed at the heap's top stays for the next allocations.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

int Run(int argc, char** argv) {
    // The tool writes much and reads little; C streams are not used beside these.
    std::ios::sync_with_stdio(false);
    CLI::App app{"storyctl: check, print and play Talebound chapters"};
    app.require_subcommand(1);
    app.footer(ExitCodes);
    app.option_defaults()->always_capture_default();

    std::vector<std::string> lintPaths;
    storyctl::LintOptions lintOptions;
    auto* lint = app.add_subcommand(
        "lint",
        "Check chapters, story infos, item collections, catalogues, prefabs and the "
        "localisation keys of code (.cpp, .h); one file:block:command type: message line per "
        "problem");
    lint->add_option("paths", lintPaths, "Files or folders (every .json, .cpp and .h below)")
        ->required();
    lint->add_option("--content", lintOptions.contentRoot,
                     "Content root that addresses are resolved under (empty: the nearest folder "
                     "above each file that holds localization.csv)");

    std::string chapter;
    auto* summary = app.add_subcommand("summary", "Print every block with its commands' summaries");
    summary->add_option("chapter", chapter, "Chapter file")->required();
    auto* graph = app.add_subcommand("graph", "Print the block graph as Graphviz dot");
    graph->add_option("chapter", chapter, "Chapter file")->required();

    storyctl::PlayOptions playOptions;
    bool verbose = false;
    auto* play = app.add_subcommand(
        "play",
        "Play a chapter in the terminal; choices and typed texts are lines of standard input");
    play->add_option("chapter", chapter, "Chapter file")->required();
    play->add_flag("--trace", playOptions.trace, "Print every command as it starts");
    play->add_option("--speed", playOptions.writingSpeed,
                     "Typing speed in characters per second (0: at once)");
    play->add_flag("--log", verbose, "Show the runtime's log lines");
    play->add_option("--max-silent-frames", playOptions.silentFrameLimit,
                     "Frames (1/30 s of game time) with nothing said or offered before the chapter "
                     "counts as stuck")
        ->check(CLI::PositiveNumber);
    play->add_option("--max-commands-per-frame", playOptions.commandsPerFrameLimit,
                     "Commands started in one frame before the chapter counts as looping without "
                     "waiting")
        ->check(CLI::PositiveNumber);
    play->add_option("--diamonds", playOptions.diamonds,
                     "Diamonds the player starts with; a paid option asks before it spends them")
        ->check(CLI::NonNegativeNumber);
    play->add_flag("--timings", playOptions.timings,
                   "When the play ends, print how long the chapter took to load and to play on "
                   "standard error");

    std::vector<std::string> pathsChapters;
    storyctl::PathsOptions pathsOptions;
    pathsOptions.progress = isatty(STDERR_FILENO) != 0;
    auto* paths = app.add_subcommand(
        "paths",
        "Play every path of each chapter (the chapters of a story after the ones before them, "
        "from the values their endings carry) and report dead ends, loops without a way out, "
        "blocks no path reaches, items and emotions the item collection lacks and texts "
        "without a translation, with the number of paths and endings");
    paths
        ->add_option("chapters", pathsChapters,
                     "Chapter files, or folders: every chapter under them")
        ->required();
    paths->add_option("--content", pathsOptions.contentRoot,
                      "Content root that addresses are resolved under (empty: the nearest folder "
                      "above each file that holds localization.csv)");
    paths
        ->add_option("--max-states", pathsOptions.maxStates,
                     "Distinct choice states per chapter before the exploration stops")
        ->check(CLI::PositiveNumber);
    paths
        ->add_option("--max-silent-frames", pathsOptions.silentFrameLimit,
                     "Frames (1/30 s of game time) with nothing said or offered before a path "
                     "counts as stuck")
        ->check(CLI::PositiveNumber);
    paths
        ->add_option("--max-commands-per-frame", pathsOptions.commandsPerFrameLimit,
                     "Commands started in one frame before a path counts as looping without "
                     "waiting")
        ->check(CLI::PositiveNumber);
    paths->add_flag("--progress,!--no-progress", pathsOptions.progress,
                    "A progress line on standard error every 200 runs (default: when standard "
                    "error is a terminal)");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help);
    } catch (const CLI::CallForAllHelp& help) {
        return app.exit(help);
    } catch (const CLI::ParseError& error) {
        storyctl::ReportError(std::cerr,
                              std::string(error.what()) + " (storyctl --help lists the usage)");
        return storyctl::exit_code::Usage;
    }
    engine::Log::SetTerminalOutput(verbose);

    if (*lint) {
        return storyctl::Lint(lintPaths, lintOptions, std::cout, std::cerr);
    }
    if (*summary) {
        return storyctl::Summary(chapter, std::cout, std::cerr);
    }
    if (*paths) {
        return storyctl::Paths(pathsChapters, pathsOptions, std::cout, std::cerr);
    }
    if (*graph) {
        return storyctl::Graph(chapter, std::cout, std::cerr);
    }
    KeepLargeBlocksInTheHeap();
    playOptions.teardown = TeardownAtExit;
    // Play flushes what was said before it waits for a choice; a flush before every read, which
    // a tied cin does, would make one write per choice out of input that is already there.
    std::cin.tie(nullptr);
    return storyctl::Play(chapter, std::cin, std::cout, std::cerr, playOptions);
}

}  // namespace

int main(int argc, char** argv) {
    // A failure nobody expected (out of memory, a stream that throws) ends the run with a line
    // rather than an abort.
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        storyctl::ReportError(std::cerr, error.what());
        return storyctl::exit_code::Runtime;
    }
}
