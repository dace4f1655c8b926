/*
 * Runs the storyctl binary as a whole and judges it by what a user of it sees: the exit code,
 * standard output and standard error. Tests that need a faulty or special chapter write one into a
 * temporary folder of their own; the others play or read the shared sample. Long outputs are
 * searched for exact pieces, with the whole output printed by many of the checks when a piece is
 * not there, while short outputs are compared in full.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/TempDir.h"
#include "tests/tools/StoryctlRun.h"

namespace {

using storyctl_test::ReadFile;
using storyctl_test::Sample;
using storyctl_test::Storyctl;

TEST(Storyctl, LintPassesTheSampleChapter) {
    auto run = Storyctl("lint '" + Sample() + "'");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, Sample() + ": ok\n");
}

TEST(Storyctl, LintNamesTheCommandWithAMissingTargetBlock) {
    testing_support::TempDir dir;
    std::string text = ReadFile(Sample());
    const std::string from = R"("targetBlock": "Tavern")";
    size_t at = text.find(from);
    // Without this stop, a sample that no longer holds the text would make the replace below throw
    // instead of failing with a clear place.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, from.size(), R"("targetBlock": "Cellar")");
    std::string copy = (dir / "broken.json").string();
    // The unnamed stream closes at the end of this statement, so the text is on disk before
    // storyctl opens the copy.
    std::ofstream(copy) << text;

    auto run = Storyctl("lint '" + copy + "'");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(
        run.output.find(copy + ":Crossroads:3 Menu: target block \"Cellar\" does not exist\n"),
        std::string::npos)
        << run.output;
    // With the only way in gone, the tavern is unreachable too.
    EXPECT_NE(run.output.find(copy + ":Tavern: no path from the start block"), std::string::npos)
        << run.output;
}

TEST(Storyctl, PlayReadsChoicesFromStandardInputToTheEnd) {
    auto run = Storyctl("play '" + Sample() + "'", "2\n1\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("> Eat at the tavern (4 coins)\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("[saved: lamp — In the lamp room]\n"), std::string::npos);
    EXPECT_NE(run.output.find(
                  "Mira: The keeper's stew was the best part. 6 coins left.\nThe End.\n[end]\n"),
              std::string::npos)
        << run.output;
}

TEST(Storyctl, PlayAsksAgainForABadChoiceAndStopsWhenChoicesRunOut) {
    // 9 is outside the menu and 3 is shown but locked, so neither is taken; the input then ends
    // with the menu still open, which gives exit code 2 rather than 1.
    auto run = Storyctl("play '" + Sample() + "'", "9\n3\n");
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("choose a number from 1 to 3\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("option 3 cannot be chosen now\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("[no more choices on standard input]\n"), std::string::npos)
        << run.output;
}

TEST(Storyctl, SummaryAndGraphShowEveryBlock) {
    auto summary = Storyctl("summary '" + Sample() + "'");
    EXPECT_EQ(summary.exitCode, 0);
    EXPECT_NE(summary.output.find("Crossroads — Choose where to go\n"), std::string::npos)
        << summary.output;
    // The summary keeps {$price} as written, where a play shows its value, 4.
    EXPECT_NE(
        summary.output.find("Menu               Eat at the tavern ({$price} coins) : Tavern\n"),
        std::string::npos)
        << summary.output;
    auto graph = Storyctl("graph '" + Sample() + "'");
    EXPECT_EQ(graph.exitCode, 0);
    // A search backwards from position 0 can match only at the very start, so this checks how the
    // output begins.
    EXPECT_EQ(graph.output.rfind("digraph \"lighthouse\" {", 0), 0u) << graph.output;
    EXPECT_NE(graph.output.find("\"Crossroads\" -> \"Tavern\";\n"), std::string::npos);
    EXPECT_NE(graph.output.find("\"Lighthouse\" -> \"Ending\";\n"), std::string::npos);
}

TEST(Storyctl, PlayStopsAtAMenuWhoseOptionsAreAllLocked) {
    testing_support::TempDir dir;
    std::string chapter = (dir / "locked.json").string();
    std::ofstream(chapter)
        << R"({"name": "locked", "variables": [{"key": "open", "type": "bool", "value": false}],
        "blocks": [{"name": "Start", "commands": [{"type": "Say", "text": "A door."},
          {"type": "Menu", "text": "Open it", "targetBlock": "Room", "interactable": {"variable": "open"}}]},
          {"name": "Room"}]})";
    auto run = Storyctl("play '" + chapter + "'", "1\n");
    // The 1 waiting on standard input gets no answer in the output: the menu is reported as stuck
    // before a choice is taken.
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_EQ(run.output, "A door.\n  1. Open it (locked)\n[stuck: every option is locked]\n");
}

TEST(Storyctl, AMissingFileIsBadInput) {
    auto run = Storyctl("lint /nonexistent/chapter.json");
    EXPECT_EQ(run.exitCode, 65);
    EXPECT_EQ(run.errors, "storyctl: error: /nonexistent/chapter.json: no such file or folder\n");
    EXPECT_EQ(run.output, "");
}

}  // namespace
