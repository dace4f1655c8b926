#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/TempDir.h"
#include "tests/tools/StoryctlRun.h"

namespace {

namespace fs = std::filesystem;
using storyctl_test::Quoted;
using storyctl_test::Storyctl;

// Every chapter the game ships, in every language: each path of each plays to an end screen,
// with everything its story's collection and its translation must give it.
TEST(StoryctlContentPaths, EveryPathOfEveryShippedChapterPlaysToAnEnd) {
    fs::path stories = testing_support::SourceDir() / "assets/stories";
    std::vector<std::string> chapters;
    for (const auto& entry : fs::recursive_directory_iterator(stories)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json" &&
            entry.path().parent_path().filename() == "chapters") {
            chapters.push_back(entry.path().string());
        }
    }
    std::sort(chapters.begin(), chapters.end());
    ASSERT_FALSE(chapters.empty());
    std::string arguments = "paths --no-progress";
    for (const auto& chapter : chapters) {
        arguments += " " + Quoted(chapter);
    }
    auto run = Storyctl(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.output << run.errors;
    EXPECT_EQ(run.errors, "");
    // One summary line per chapter and nothing else: no finding.
    EXPECT_EQ(static_cast<size_t>(std::count(run.output.begin(), run.output.end(), '\n')),
              chapters.size())
        << run.output;
    for (const auto& chapter : chapters) {
        EXPECT_NE(run.output.find(chapter + ": "), std::string::npos) << chapter;
    }
}

}  // namespace
