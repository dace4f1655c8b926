/*
 * Checks how storyctl reports trouble and shows its help: the exit code, what goes to standard
 * error and what goes to standard output. An error stops the command, with 64 for a wrong command
 * line and 65 for input it cannot use. A warning goes to standard error too, but play carries on
 * and exits with 0.
 */
#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "tests/tools/StoryctlRun.h"

namespace {

using storyctl_test::Quoted;
using storyctl_test::Sample;
using storyctl_test::Storyctl;
using storyctl_test::WriteFile;

// Every error goes to standard error as one "storyctl: error: …" line with the exit code of its
// kind, and nothing reaches standard output: `storyctl graph bad.json | dot` never feeds dot an
// error.
TEST(StoryctlErrors, GoToStandardErrorWithTheExitCodeOfTheirKind) {
    testing_support::TempDir dir;
    WriteFile(dir / "notjson.json", "{\"blocks\": [");
    // Valid JSON, but an array where a chapter is an object, so being well formed is not enough.
    WriteFile(dir / "list.json", "[1, 2]");
    struct Case {
        std::string arguments;
        int exitCode;
        std::string error;  // the start of the only line on standard error
    };
    std::string notJson = (dir / "notjson.json").string();
    std::string list = (dir / "list.json").string();
    // The cases with 64 fail on their arguments. Those that pass Sample() name a usable chapter,
    // which leaves the option as the only thing wrong.
    const Case cases[] = {
        {"graph /nonexistent/bad.json", 65, "storyctl: error: /nonexistent/bad.json: "},
        {"summary " + Quoted(notJson), 65, "storyctl: error: " + notJson + ":1:13: not a JSON"},
        {"graph " + Quoted(list), 65, "storyctl: error: " + list + ": "},
        {"play " + Quoted(notJson), 65, "storyctl: error: " + notJson + ":1:13: not a JSON"},
        {"paths " + Quoted(notJson), 65, "storyctl: error: " + notJson + ":1:13: not a JSON"},
        {"paths " + Quoted(list), 65, "storyctl: error: " + list + ": "},
        {"paths /nonexistent/bad.json", 65, "storyctl: error: /nonexistent/bad.json: "},
        {"paths", 64, "storyctl: error: "},
        {"paths --max-states 0 " + Quoted(Sample()), 64, "storyctl: error: "},
        {"lint /nonexistent", 65, "storyctl: error: /nonexistent: no such file or folder"},
        {"", 64, "storyctl: error: "},
        {"lint", 64, "storyctl: error: "},
        {"play", 64, "storyctl: error: "},
        {"play --speed fast " + Quoted(Sample()), 64, "storyctl: error: "},
        {"graph --frobnicate " + Quoted(Sample()), 64, "storyctl: error: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        auto run = Storyctl(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors.rfind(c.error, 0), 0u) << run.errors;
        // One newline means one line, so a usage error must not bring the help text along.
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    }
}

TEST(StoryctlErrors, PlayWarnsOfProblemsOnStandardErrorAndStillPlays) {
    testing_support::TempDir dir;
    auto chapter = dir / "typo.json";
    // The extra field colour brings a warning that names block Start and command 0. The text is
    // still said and the chapter still reaches its end.
    WriteFile(chapter, R"({"name": "typo", "blocks": [{"name": "Start", "commands": [
        {"type": "Say", "text": "Hi.", "colour": "red"}]}]})");
    auto run = Storyctl("play " + Quoted(chapter));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "Hi.\n[end]\n");
    EXPECT_EQ(run.errors.rfind("storyctl: warning: " + chapter.string() + ":Start:0 Say: ", 0), 0u)
        << run.errors;
}

TEST(StoryctlErrors, HelpShowsDefaultsAndExitCodes) {
    auto play = Storyctl("play --help");
    EXPECT_EQ(play.exitCode, 0);
    // Defaults are compared as help prints them, so changing one of these means changing this
    // test.
    EXPECT_NE(play.output.find("--speed FLOAT=0"), std::string::npos) << play.output;
    EXPECT_NE(play.output.find("--max-silent-frames INT:POSITIVE=100000"), std::string::npos)
        << play.output;
    auto top = Storyctl("--help");
    EXPECT_EQ(top.exitCode, 0);
    for (const char* line : {"  64  usage", "  65  bad input", "  70  runtime", "  1   findings"}) {
        EXPECT_NE(top.output.find(line), std::string::npos) << line << "\n" << top.output;
    }
}

}  // namespace
