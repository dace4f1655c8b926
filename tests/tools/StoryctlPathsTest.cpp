/*
 * Runs storyctl paths, which explores the ways through a chapter, on chapters written to temporary
 * directories. A table of small chapters covers the faults, a generated chapter shows that ways
 * which meet again are counted without being replayed, and TwoChapterStory shows how the endings
 * of one chapter become the starts of the next. Folders and translations follow. The output has a
 * summary line for each chapter and then its findings, so tests that compare findings cut off the
 * first line. Exit code 0 means no finding, 1 means findings, and 65 input that cannot be used.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "tests/support/TempDir.h"
#include "tests/tools/StoryctlRun.h"

namespace {

using storyctl_test::Quoted;
using storyctl_test::Storyctl;
using storyctl_test::WriteFile;

// Each fault a player could meet on some path, in the smallest chapter that has it, with the
// finding paths prints for it. The chapters are not stories, so nothing else is checked.
TEST(StoryctlPaths, FindsEveryKindOfFaultOnThePathThatMeetsIt) {
    struct Case {
        // Also becomes the chapter's file name, so it has to be fit for one.
        std::string name;
        std::string options;
        // The chapter's blocks without the brackets around them, Start first.
        std::string chapter;
        std::string findings;  // after the summary line, the chapter's file as FILE
    };
    // Each chapter in the table closes with this block, the only one there with an end screen.
    // Where no path gets to it, it is reported as unreached itself, as in locked and round.
    const std::string end = R"({"name": "End", "commands": [{"type": "CompleteScreenCommand"}]})";
    // The findings follow from the numbers in the chapters. In paid, the cheaper of 10 and 5 gives
    // the 5 diamonds. In waits, 60 seconds are 1800 frames, well past the limit of 300, which is
    // 10 seconds at 30 frames a second. In unreached, n stays 0, so the If passes over the jump to
    // Secret. In grows, n is different on each round, so new states keep coming until 30 are
    // exceeded; its finding starts with a space because it names no block.
    const Case cases[] = {
        {"stops", "",
         R"({"name": "Start", "commands": [{"type": "Say", "text": "Hi."},
            {"type": "Menu", "text": "Go on", "targetBlock": "End"},
            {"type": "Menu", "text": "Wander off", "targetBlock": "Lost"}]},
            {"name": "Lost", "commands": [{"type": "Say", "text": "You wander."}]},)" +
             end,
         "Lost: dead end: the story stops here without its end screen (choosing \"Wander "
         "off\")\n"},
        {"locked", "",
         R"({"name": "Start", "commands": [{"type": "Say", "text": "Hi."},
            {"type": "Menu", "text": "Shut", "targetBlock": "End", "interactable": false}]},)" +
             end,
         "Start: dead end: every option is locked (with no choice made)\nFILE:End: no path "
         "reaches this block\n"},
        {"paid", "",
         R"({"name": "Start", "commands": [{"type": "Say", "text": "Hi."},
            {"type": "MenuDiamondCommand", "text": "Fly", "targetBlock": "End", "cristallCount": 10},
            {"type": "MenuDiamondCommand", "text": "Sail", "targetBlock": "End", "cristallCount": 5}]},)" +
             end,
         "Start: dead end for a player with fewer than 5 diamonds: every option here costs "
         "diamonds (with no choice made)\n"},
        {"waits", "--max-silent-frames 300",
         // The run that got stuck is started over for the options after it.
         R"({"name": "Start", "commands": [{"type": "Say", "text": "Hi."},
            {"type": "Menu", "text": "Wait", "targetBlock": "Wait"},
            {"type": "Menu", "text": "Go on", "targetBlock": "End"},
            {"type": "Menu", "text": "Go on too", "targetBlock": "End"}]},
            {"name": "Wait", "commands": [{"type": "Wait", "duration": 60}, {"type": "Jump", "targetBlock": "End"}]},)" +
             end,
         "Wait: dead end: stuck, the chapter waits on something that never comes (nothing said "
         "or offered for 300 frames, 10 seconds of game time) (choosing \"Wait\")\n"},
        {"spins", "--max-commands-per-frame 1000",
         R"({"name": "Start", "commands": [{"type": "Say", "text": "Hi."},
            {"type": "Menu", "text": "Go on", "targetBlock": "End"},
            {"type": "Menu", "text": "Spin", "targetBlock": "Spin"}]},
            {"name": "Spin", "commands": [{"type": "Jump", "targetBlock": "Spin"}]},)" +
             end,
         "Spin: dead end: stuck, blocks call each other without waiting for anything (1000 "
         "commands in one frame, the last Spin:0 Jump) (choosing \"Spin\")\n"},
        {"round", "",
         R"({"name": "Start", "commands": [{"type": "Say", "text": "Hall."},
            {"type": "Menu", "text": "Left", "targetBlock": "Left"},
            {"type": "Menu", "text": "Right", "targetBlock": "Right"}]},
            {"name": "Left", "commands": [{"type": "Say", "text": "A wall."}, {"type": "Jump", "targetBlock": "Start"}]},
            {"name": "Right", "commands": [{"type": "Say", "text": "A wall."}, {"type": "Jump", "targetBlock": "Start"}]},)" +
             end,
         "Start: loop without a way out: every choice from here leads back to choices already "
         "made, never to an end (with no choice made)\nFILE:End: no path reaches this block\n"},
        {"unreached", "",
         R"({"name": "Start", "commands": [{"type": "Say", "text": "Hi."},
            {"type": "If", "variable": "n", "compare": "==", "value": 1},
            {"type": "Jump", "targetBlock": "Secret"}, {"type": "End"},
            {"type": "Jump", "targetBlock": "End"}]},
            {"name": "Secret", "commands": [{"type": "Jump", "targetBlock": "End"}]},)" +
             end,
         "Secret: no path reaches this block\n"},
        {"unknown", "",
         R"({"name": "Start", "commands": [{"type": "Say", "text": "Hi."},
            {"type": "Sing", "text": "La."}, {"type": "Jump", "targetBlock": "End"}]},)" +
             end,
         "Start:1 Sing: unknown command type \"Sing\"\n"},
        {"grows", "--max-states 30",
         R"({"name": "Start", "commands": [
            {"type": "SetVariable", "variable": "n", "op": "+=", "value": 1},
            {"type": "Say", "text": "Round {$n}."},
            {"type": "Menu", "text": "Again", "targetBlock": "Start"},
            {"type": "Menu", "text": "Stop", "targetBlock": "End"}]},)" +
             end,
         " more than 30 distinct choice states: exploration stopped (a loop that keeps changing "
         "a variable never runs out of new states; --max-states looks further)\n"},
    };
    testing_support::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto chapter = dir / (c.name + ".json");
        // n is declared as 0 for all cases, though only unreached and grows use it.
        WriteFile(chapter,
                  R"({"name": "c", "variables": [{"key": "n", "type": "integer", "value": 0}],
            "blocks": [)" +
                      c.chapter + "]}");
        auto run = Storyctl("paths " + c.options + " " + Quoted(chapter));
        EXPECT_EQ(run.exitCode, 1) << run.output << run.errors;
        EXPECT_EQ(run.errors, "");
        // The summary line, then the findings.
        auto firstLine = run.output.find('\n');
        // Has to end the test here: npos + 1 wraps to 0, and substr would then return the whole
        // output as if it were findings.
        ASSERT_NE(firstLine, std::string::npos) << run.output;
        // This prefix gives the first finding its path. locked and round have a second finding
        // with a FILE of its own, which is why the replacement is a loop.
        std::string expected = "FILE:" + c.findings;
        for (auto at = expected.find("FILE"); at != std::string::npos;
             at = expected.find("FILE", at)) {
            expected.replace(at, 4, chapter.string());
        }
        EXPECT_EQ(run.output.substr(firstLine + 1), expected);
    }
}

// Two ways at each of forty choices that meet again: 2^40 paths, counted over forty choice
// states in one run per choice, never played one by one.
TEST(StoryctlPaths, CountsPathsOverChoicesThatMeetAgainWithoutPlayingEachOne) {
    testing_support::TempDir dir;
    std::string blocks =
        R"({"name": "Start", "commands": [{"type": "Jump", "targetBlock": "M0"}]})";
    for (int i = 0; i < 40; ++i) {
        // Both options of a choice lead on to the same next one, M0 to M1 and so on, and those of
        // M39 lead to End.
        std::string next = i + 1 < 40 ? fmt::format("M{}", i + 1) : "End";
        // Doubled braces come out as single ones, and {2} fills in the option's type. At the last
        // choice it brings a price along with the type, so Right costs 2 diamonds there; Left
        // stays free, so a player without diamonds is not stuck.
        blocks += fmt::format(
            R"(,
            {{"name": "M{0}", "commands": [{{"type": "Say", "text": "Choice {0}."}},
              {{"type": "Menu", "text": "Left", "targetBlock": "L{0}"}},
              {{"type": {2}, "text": "Right", "targetBlock": "R{0}"}}]}},
            {{"name": "L{0}", "commands": [{{"type": "Say", "text": "Left."}}, {{"type": "Jump", "targetBlock": "{1}"}}]}},
            {{"name": "R{0}", "commands": [{{"type": "Say", "text": "Right."}}, {{"type": "Jump", "targetBlock": "{1}"}}]}})",
            i, next, i == 39 ? R"("MenuDiamondCommand", "cristallCount": 2)" : R"("Menu")");
    }
    auto chapter = dir / "wide.json";
    WriteFile(chapter,
              R"({"name": "wide", "blocks": [)" + blocks +
                  R"(, {"name": "End", "commands": [{"type": "CompleteScreenCommand"}]}]})");
    auto run = Storyctl("paths " + Quoted(chapter));
    EXPECT_EQ(run.exitCode, 0) << run.output << run.errors;
    // 2^40 is 1099511627776. All ways finish at the same end screen, hence 1 ending. The 41 runs
    // fit one straight through plus one for the other option at each of the 40 choices. A path
    // pays at most once, at the last choice, hence 2 diamonds.
    EXPECT_EQ(run.output,
              chapter.string() +
                  ": 1099511627776 paths, 1 endings, 40 choice states, 41 runs; 1 start from the "
                  "chapter's declared values; at most 2 diamonds spent on one path\n");
}

}  // namespace

namespace {

// A content root with one story of two chapters: the first carries courage out of each of its
// two endings, the second takes a way by it.
struct TwoChapterStory {
    testing_support::TempDir dir;
    std::filesystem::path root = dir / "assets";

    TwoChapterStory() {
        // The table has no rows; its presence marks assets as the content root.
        WriteFile(root / "localization.csv", "key,EN,RU\n");
        // The chapters stand in different seasons, and one still counts as the chapter before two.
        // The art and the item collection named here are not written, and paths is expected to
        // report nothing about them.
        WriteFile(root / "stories/tale/story.EN.json", R"({"format": 1, "storyName": "Tale",
            "storyID": "tale", "mainMenuGroups": ["Ongoing"], "decription": "A tale.",
            "header": "art/header.svg", "image": "art/cover.svg", "background": "art/back.svg",
            "loadingBackgrounds": ["art/load.svg"], "endScreenBackground": "art/end.svg",
            "seasons": [{"seriesInfo": [
                {"chapterName": "One", "storyPrefabAsset": "stories/tale/chapters/one.json"}]},
                {"seriesInfo": [
                {"chapterName": "Two", "storyPrefabAsset": "stories/tale/chapters/two.json"}]}],
            "itemsAsset": "stories/tale/items.EN.json"})");
        // The stat is tied to courage before the choice is offered, while courage is still 0.
        // Opening the door sets it to 3 afterwards, and that ending has to carry 3. A value fixed
        // when the command ran would make both endings carry 0 and leave Bold unreached in the
        // second chapter.
        WriteFile(Chapter("one"), R"({"name": "one",
            "variables": [{"key": "hero", "type": "text", "value": "Ada"},
                          {"key": "courage", "type": "integer", "value": 0}],
            "blocks": [{"name": "Start", "commands": [
              {"type": "SetStatsCommand", "characterName": {"variable": "hero"},
               "stats": [{"name": "Courage", "value": {"variable": "courage"}, "sendToNextStory": true}]},
              {"type": "Say", "text": "A dark door."},
              {"type": "Menu", "text": "Open it", "targetBlock": "Brave"},
              {"type": "Menu", "text": "Walk away", "targetBlock": "End"}]},
              {"name": "Brave", "commands": [{"type": "SetVariable", "variable": "courage", "value": 3},
                {"type": "Jump", "targetBlock": "End"}]},
              {"name": "End", "commands": [{"type": "CompleteScreenCommand"}]}]})");
        // Offers no choice; the way depends on the courage it starts with. 3 is above 2 and leads
        // to Bold, 0 leads to Shy.
        WriteFile(Chapter("two"), R"({"name": "two",
            "variables": [{"key": "hero", "type": "text", "value": "Ada"},
                          {"key": "courage", "type": "integer", "value": 0}],
            "blocks": [{"name": "Start", "commands": [
              {"type": "Say", "text": "Morning, {$hero}."},
              {"type": "If", "variable": "courage", "compare": ">", "value": 2},
              {"type": "Jump", "targetBlock": "Bold"}, {"type": "End"},
              {"type": "Jump", "targetBlock": "Shy"}]},
              {"name": "Bold", "commands": [{"type": "CompleteScreenCommand"}]},
              {"name": "Shy", "commands": [{"type": "CompleteScreenCommand"}]}]})");
    }
    std::filesystem::path Chapter(const std::string& name) const {
        return root / "stories/tale/chapters" / (name + ".json");
    }
};

}  // namespace

// The second chapter plays from what each ending of the first carries (courage 0 and 3, the
// name): both of its ways are reached. Played alone, with its declared values, one is not.
TEST(StoryctlPaths, PlaysEachChapterFromTheEndingsOfTheOneBefore) {
    TwoChapterStory story;
    // Only the second chapter is named, yet the first has to be played for its endings.
    auto run = Storyctl("paths " + Quoted(story.Chapter("two")));
    EXPECT_EQ(run.exitCode, 0) << run.output << run.errors;
    // Each of the two starts gives one run, one path and one ending. Without a menu there are 0
    // choice states.
    EXPECT_EQ(run.output, story.Chapter("two").string() +
                              ": 2 paths, 2 endings, 0 choice states, 2 runs; 2 starts from the "
                              "endings of stories/tale/chapters/one.json; at most 0 diamonds "
                              "spent on one path\n");

    // A chapter before it that cannot be played is a finding of this one.
    auto one = story.Chapter("one");
    auto oneText = storyctl_test::ReadFile(one);
    WriteFile(one, "{\"blocks\": [");
    // A broken chapter named on the command line is an error with exit code 65. Here only the
    // chapter after it is named, so the trouble becomes a finding and the exit code is 1.
    auto broken = Storyctl("paths " + Quoted(story.Chapter("two")));
    EXPECT_EQ(broken.exitCode, 1) << broken.errors;
    EXPECT_EQ(broken.errors, "");
    // Searches the output instead of comparing all of it: played from its declared values, this
    // chapter also leaves Bold unreached.
    EXPECT_NE(broken.output.find(story.Chapter("two").string() +
                                 ": the chapter before it in stories/tale/story.EN.json cannot be "
                                 "played, so it plays from its declared values: " +
                                 one.string() + ":1:13: not a JSON text"),
              std::string::npos)
        << broken.output;
    WriteFile(one, oneText);

    // Lies outside assets, where no story info lists it, so no chapter comes before it and courage
    // starts at 0.
    auto alone = story.dir / "two.json";
    WriteFile(alone, storyctl_test::ReadFile(story.Chapter("two")));
    auto single = Storyctl("paths " + Quoted(alone));
    EXPECT_EQ(single.exitCode, 1);
    EXPECT_NE(single.output.find(alone.string() + ":Bold: no path reaches this block\n"),
              std::string::npos)
        << single.output;
}

// A story's folder names its chapters, and only those: the story info beside them is not
// explored. A folder with no chapter in it is bad input, as a missing file is.
TEST(StoryctlPaths, AFolderNamesEveryChapterUnderIt) {
    TwoChapterStory story;
    auto byFile =
        Storyctl("paths " + Quoted(story.Chapter("one")) + " " + Quoted(story.Chapter("two")));
    auto byFolder = Storyctl("paths " + Quoted(story.root / "stories/tale"));
    EXPECT_EQ(byFolder.exitCode, 0) << byFolder.errors;
    EXPECT_EQ(byFolder.errors, "");
    EXPECT_EQ(byFolder.output, byFile.output);
    EXPECT_EQ(std::count(byFolder.output.begin(), byFolder.output.end(), '\n'), 2)
        << "one line for each chapter";

    testing_support::TempDir empty;
    // A story info is JSON but not a chapter, so this folder counts as having none, and the
    // command stops with an error instead of a finding.
    WriteFile(empty / "story.EN.json",
              storyctl_test::ReadFile(story.root / "stories/tale/story.EN.json"));
    auto none = Storyctl("paths " + Quoted(empty.Path()));
    EXPECT_EQ(none.exitCode, 65);
    EXPECT_EQ(none.errors,
              "storyctl: error: " + empty.Path().string() + ": a folder without chapters\n");
}

// A chapter and its translation: a text missing, a text left in the first language and a block
// whose commands differ are each found at the translated chapter.
TEST(StoryctlPaths, FindsTextsWithoutATranslation) {
    testing_support::TempDir dir;
    auto english = dir / "tale.EN.json";
    auto russian = dir / "tale.RU.json";
    // Builds both languages from one pattern, so they differ in these four arguments alone. The
    // description is the same in both and, as players do not read it, must not be reported.
    auto chapter = [](const std::string& title, const std::string& hello, const std::string& bye,
                      const std::string& last) {
        return R"({"name": "tale", "fields": {"title": ")" + title + R"("},
            "blocks": [{"name": "Start", "description": "not read by players", "commands": [
              {"type": "Say", "text": ")" +
               hello + R"("},
              {"type": "Say", "text": ")" +
               bye + R"("},
              {"type": "Jump", "targetBlock": "End"}]},
              {"name": "End", "commands": [)" +
               last + "]}]}";
    };
    storyctl_test::WriteFile(english, chapter("The Tale", "Hello, {b}friend{/b}.", "Good night.",
                                              R"({"type": "CompleteScreenCommand"})"));
    // The title is properly translated; each other argument holds one fault. The greeting keeps
    // its tags but has no words, which counts as missing. The second text is still the English
    // one. The last block says something before its end screen, so its command 0 no longer matches
    // the English chapter's.
    storyctl_test::WriteFile(
        russian, chapter("Сказка", "{b}{/b}", "Good night.",
                         R"({"type": "Say", "text": "Всё."}, {"type": "CompleteScreenCommand"})"));
    // Only the English chapter is named, yet the findings are about the Russian one beside it,
    // whose file name differs just in the language.
    auto run = Storyctl("paths " + Quoted(english));
    EXPECT_EQ(run.exitCode, 1);
    std::string file = russian.string();
    auto firstLine = run.output.find('\n');
    ASSERT_NE(firstLine, std::string::npos);
    EXPECT_EQ(run.output.substr(firstLine + 1),
              file + ":Start:0 Say: text has no RU translation (EN: \"Hello, {b}friend{/b}.\")\n" +
                  file +
                  ":Start:1 Say: text is not translated: the same text as in EN (\"Good "
                  "night.\")\n" +
                  file +
                  ":End:0 Say: the EN chapter has CompleteScreenCommand here: the chapters "
                  "differ from this command on\n");
}
