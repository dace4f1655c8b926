/*
 * Runs the storyctl binary on small chapters written to a temporary directory and checks exit
 * codes and terminal text, mostly as whole strings. The tests either call Storyctl, which hands
 * over the complete standard input at the start and returns once the process has ended, or use
 * Conversation, which reads and answers in turns. WriteFair supplies the chapter with a paid
 * option to the tests on diamonds, question order and timings. A changed word in a storyctl
 * message therefore has to be changed in the expected strings here too.
 */
#include <regex>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "tests/support/TempDir.h"
#include "tests/tools/StoryctlRun.h"

namespace {

using storyctl_test::Quoted;
using storyctl_test::Storyctl;
using storyctl_test::WriteFile;

TEST(StoryctlPlay, StopsABlockThatOnlyJumpsToItselfAndLintReportsIt) {
    testing_support::TempDir dir;
    auto chapter = dir / "loop.json";
    WriteFile(chapter, R"({"name": "loop", "blocks": [{"name": "Start", "commands": [
        {"type": "Say", "text": "Round we go."}, {"type": "Jump", "targetBlock": "Spin"}]},
        {"name": "Spin", "commands": [{"type": "Jump", "targetBlock": "Spin"}]}]})");
    // Spin's only command jumps back to Spin, so the frame would never finish. play gives up after
    // 1000000 commands within that one frame and exits with 1, and the line said before the loop
    // still reaches the output.
    auto play = Storyctl("play " + Quoted(chapter));
    EXPECT_EQ(play.exitCode, 1) << play.errors;
    EXPECT_EQ(play.output,
              "Round we go.\n[stuck: blocks call each other without waiting for anything "
              "(1000000 commands in one frame, the last Spin:0 Jump)]\n");
    // lint names the place as block and command index, and the index counts from 0: Spin:0 is the
    // first command of Spin.
    auto lint = Storyctl("lint " + Quoted(chapter));
    EXPECT_EQ(lint.exitCode, 1);
    EXPECT_EQ(lint.output, chapter.string() +
                               ":Spin:0 Jump: starts itself again (Spin -> Spin) without waiting "
                               "for anything: play never gets past it\n");
}

TEST(StoryctlPlay, LintTellsLoopsThatNeverWaitFromLoopsThatDo) {
    testing_support::TempDir dir;
    auto chapter = dir / "loops.json";
    // A and B call each other with nothing but a variable between; Count stops after three
    // rounds; Talk says something each round.
    WriteFile(chapter, R"({"name": "loops",
        "variables": [{"key": "n", "type": "integer", "value": 0}],
        "blocks": [
        {"name": "Start", "commands": [{"type": "Call", "targetBlock": "Count", "mode": "wait"},
            {"type": "Menu", "text": "Talk", "targetBlock": "Talk"},
            {"type": "Menu", "text": "Spin", "targetBlock": "A"}]},
        {"name": "Count", "commands": [{"type": "SetVariable", "variable": "n", "op": "+=", "value": 1},
            {"type": "If", "variable": "n", "compare": "<", "value": 3},
            {"type": "Jump", "targetBlock": "Count"}, {"type": "End"}]},
        {"name": "Talk", "commands": [{"type": "Say", "text": "Again."}, {"type": "Jump", "targetBlock": "Talk"}]},
        {"name": "A", "commands": [{"type": "SetVariable", "variable": "n", "value": 0},
            {"type": "Call", "targetBlock": "B", "mode": "stop"}]},
        {"name": "B", "commands": [{"type": "Jump", "targetBlock": "A"}]}]})");
    // Count has a way out: n becomes 1, 2, 3, and at 3 the test n < 3 fails, so the Jump inside
    // the If is skipped. Talk has no way out, but its Say waits in every round. A and B have
    // neither, so only they may be reported.
    auto lint = Storyctl("lint " + Quoted(chapter));
    EXPECT_EQ(lint.exitCode, 1);
    std::string file = chapter.string();
    // One cycle gives two findings, one for each command that closes it. A:1 is the Call after
    // SetVariable and its path starts at A; B:0 is the Jump and its path starts at B. The findings
    // follow the order of the blocks in the chapter.
    EXPECT_EQ(lint.output, file +
                               ":A:1 Call: starts itself again (A -> B -> A) without waiting for "
                               "anything: play never gets past it\n" +
                               file +
                               ":B:0 Jump: starts itself again (B -> A -> B) without waiting for "
                               "anything: play never gets past it\n");
}

// A long chapter is not a stuck one: 40,000 said lines with a pause after each take about
// 200,000 frames, past any fixed cap of 100,000, and play goes on to the end.
TEST(StoryctlPlay, PlaysALongChapterToItsEnd) {
    testing_support::TempDir dir;
    auto chapter = dir / "long.json";
    // n is raised before the Say and tested after it, so the first line is number 1 and the last
    // is 40000: there 40000 < 40000 fails, the Jump is skipped and the block runs out.
    WriteFile(chapter, R"({"name": "long",
        "variables": [{"key": "n", "type": "integer", "value": 0}],
        "blocks": [{"name": "Start", "commands": [
            {"type": "SetVariable", "variable": "n", "op": "+=", "value": 1},
            {"type": "Say", "text": "Line {$n}."}, {"type": "Wait", "duration": 0.1},
            {"type": "If", "variable": "n", "compare": "<", "value": 40000},
            {"type": "Jump", "targetBlock": "Start"}, {"type": "End"}]}]})");
    auto play = Storyctl("play " + Quoted(chapter));
    // On failure only the last 200 characters are shown. The std::min keeps the unsigned
    // subtraction from wrapping when the output is shorter: with 50 characters it gives 50 - 50 =
    // 0, the whole text.
    EXPECT_EQ(play.exitCode, 0) << play.output.substr(play.output.size() -
                                                      std::min<size_t>(play.output.size(), 200));
    // rfind with position 0 can match only at the very start, so this is a test for a prefix.
    // Together with the search for the last lines it checks both ends of the output without
    // building all 40,000 lines.
    EXPECT_EQ(play.output.rfind("Line 1.\nLine 2.\n", 0), 0u);
    EXPECT_NE(play.output.find("Line 39999.\nLine 40000.\n[end]\n"), std::string::npos);
}

TEST(StoryctlPlay, CallsAChapterStuckWhenNothingHappensForTooLong) {
    testing_support::TempDir dir;
    auto chapter = dir / "wait.json";
    WriteFile(chapter, R"({"name": "wait", "blocks": [{"name": "Start", "commands": [
        {"type": "Say", "text": "Wait for it."}, {"type": "Wait", "duration": 200},
        {"type": "Say", "text": "Never."}]}]})");
    // 3000 frames are reported as 100 seconds, which is 30 frames a second. The Wait of 200
    // seconds thus takes about 6000 frames: more than the 3000 allowed here, less than the 10000
    // allowed in the second run.
    auto play = Storyctl("play --max-silent-frames 3000 " + Quoted(chapter));
    EXPECT_EQ(play.exitCode, 1);
    EXPECT_EQ(play.output,
              "Wait for it.\n[stuck: the chapter waits on something that never comes (nothing "
              "said or offered for 3000 frames, 100 seconds of game time)]\n");
    // The same wait, shorter than the limit, ends.
    auto patient = Storyctl("play --max-silent-frames 10000 " + Quoted(chapter));
    EXPECT_EQ(patient.exitCode, 0);
    EXPECT_EQ(patient.output, "Wait for it.\nNever.\n[end]\n");
}

// The game's commands act on the terminal: stats, messages, emotions and the end screen are
// printed, the name is read from standard input.
TEST(StoryctlPlay, RunsTheGamesCommandsOnTheTerminal) {
    testing_support::TempDir dir;
    auto chapter = dir / "story.json";
    WriteFile(chapter, R"({"name": "story",
        "variables": [{"key": "hero", "type": "text", "value": "June"},
                      {"key": "charm", "type": "integer", "value": 2}],
        "characters": [{"id": "heroine", "name": "You"}],
        "blocks": [{"name": "Start", "commands": [
            {"type": "WaitForLoadedCommand"},
            {"type": "SetStatsCommand", "characterName": {"variable": "hero"},
             "stats": [{"name": "Charm", "value": {"variable": "charm"}}]},
            {"type": "StoryLoadedCommand"},
            {"type": "InputNameCommand", "placeholder": "Your name", "textVariable": {"variable": "hero"}},
            {"type": "Say", "text": "Hello, {$hero}."},
            {"type": "SetEmotionCommand", "emotion": "Smile"},
            {"type": "ChangeVariablesCommand", "parameterName": "Charm", "variable": {"variable": "charm"}, "addValue": 1},
            {"type": "UpperMessageCommand", "message": "Charm is {$charm}"},
            {"type": "CompleteScreenCommand"}]}]})");
    // The input holds a single answer, because InputNameCommand is the one command here that
    // reads. It replaces June in hero, which is why the next Say greets Ada.
    auto play = Storyctl("play " + Quoted(chapter), "Ada\n");
    EXPECT_EQ(play.exitCode, 0) << play.errors;
    EXPECT_EQ(play.errors, "");
    // Order matters in these lines: the stats are printed while charm is still 2, then
    // ChangeVariablesCommand adds 1, so the message after it reads 3. WaitForLoadedCommand and
    // StoryLoadedCommand leave no text behind.
    EXPECT_EQ(
        play.output,
        "[stats: Charm 2]\n[type a text; an empty line gives \"Your name\"]\n> Ada\n"
        "Hello, Ada.\n[emotion: Smile]\n[Charm + 1]\n[Charm is 3]\n[end of chapter]\n[end]\n");

    auto lint = Storyctl("lint " + Quoted(chapter));
    EXPECT_EQ(lint.exitCode, 0) << lint.output;
    auto summary = Storyctl("summary " + Quoted(chapter));
    EXPECT_EQ(summary.exitCode, 0);
    // Only a fragment is looked for, so other parts of the summary may change without breaking
    // this test.
    EXPECT_NE(summary.output.find("Portrait Emotion"), std::string::npos) << summary.output;
    EXPECT_EQ(summary.errors, "");
}

}  // namespace

namespace {

// The item screens' choices: the terminal names what the story's collection offers (the skins;
// the entries the chapter selects, in the collection's order as on the screen) and takes the
// first.
TEST(StoryctlPlay, NamesTheEntriesAnItemScreenOffers) {
    testing_support::TempDir dir;
    // The chapter names its collection from this root, as stories/tale/items.EN.json, and not from
    // its own folder stories/tale/chapters. Moving either file means changing the paths together.
    auto root = dir / "assets";
    WriteFile(root / "localization.csv", "key,EN,RU\n");
    WriteFile(root / "stories/tale/items.EN.json", R"({"format": 1,
        "characterSkins": [
          {"skinName": "Ink", "skinID": "ink", "emotions": [{"emotion": "Normal", "sprite": "ink.svg"}]},
          {"skinName": "Ember", "skinID": "ember", "emotions": [{"emotion": "Normal", "sprite": "ember.svg"}]}],
        "items": [
          {"itemName": "Coat", "itemType": "Dress", "itemID": "coat", "itemSprite": "coat.svg"},
          {"itemName": "Gown", "itemType": "Dress", "itemID": "gown", "itemSprite": "gown.svg"},
          {"itemName": "Cap", "itemType": "Hair", "itemID": "cap", "itemSprite": "cap.svg"}]})");
    auto chapter = root / "stories/tale/chapters/one.EN.json";
    // An entry is selected by its type and its ID joined: item_Dress_gown is the entry with
    // itemType Dress and itemID gown. The gown is listed before the coat on purpose, the reverse
    // of the collection.
    WriteFile(chapter, R"({"name": "one", "blocks": [{"name": "Start", "commands": [
        {"type": "InitPersonCommand", "message": "Who are you?", "itemCollection": "stories/tale/items.EN.json",
         "startItemsId": ["item_Dress_coat"]},
        {"type": "SelectItemCommand", "message": "Dress for the ball", "itemCollection": "stories/tale/items.EN.json",
         "startItemsId": ["item_Dress_coat"], "selectedItemsId": ["item_Dress_gown", "item_Dress_coat"]},
        {"type": "CompleteScreenCommand"}]}]})");
    auto play = Storyctl("play " + Quoted(chapter));
    EXPECT_EQ(play.exitCode, 0) << play.errors;
    EXPECT_EQ(play.errors, "");
    // The first screen offers both skins. The second offers Coat before Gown, the collection's
    // order and not that of selectedItemsId, and leaves out Cap, which the chapter does not
    // select.
    EXPECT_EQ(play.output,
              "[Who are you?: Ink | Ember]\n[Dress for the ball: Coat | Gown]\n[end of chapter]\n"
              "[end]\n");
}

}  // namespace

namespace {

// A fair whose wheel costs 30 diamonds and brings the player back to the fair.
std::filesystem::path WriteFair(const testing_support::TempDir& dir) {
    auto chapter = dir / "fair.json";
    // The Jump from Wheel back to Start shows the menu a second time within one play, which the
    // checks for the [bought] mark depend on. Going home leads to CompleteScreenCommand, the
    // source of [end of chapter].
    WriteFile(chapter, R"({"name": "fair", "blocks": [
        {"name": "Start", "commands": [{"type": "Say", "text": "A fair."},
          {"type": "MenuDiamondCommand", "text": "Ride the wheel", "targetBlock": "Wheel", "cristallCount": 30},
          {"type": "Menu", "text": "Go home", "targetBlock": "End"}]},
        {"name": "Wheel", "commands": [{"type": "Say", "text": "Round and round."},
          {"type": "Jump", "targetBlock": "Start"}]},
        {"name": "End", "commands": [{"type": "CompleteScreenCommand"}]}]})");
    return chapter;
}

}  // namespace

// A paid option asks before it spends, spends only on a yes, and is free once bought.
TEST(StoryctlPlay, AsksBeforeSpendingDiamondsAndKeepsTheBalance) {
    testing_support::TempDir dir;
    auto chapter = WriteFair(dir);
    // The answers in turn: 1 picks the wheel and n declines; 1 and y pay, leaving 40 - 30 = 10; 1
    // rides again with no question, although 10 would not cover the price; 2 goes home. A question
    // added or dropped would shift every later answer.
    auto play = Storyctl("play --diamonds 40 " + Quoted(chapter), "1\nn\n1\ny\n1\n2\n");
    EXPECT_EQ(play.exitCode, 0) << play.errors;
    // After a no the menu is not printed again: the next price question follows [nothing spent]
    // directly. The menu returns only when Start runs again.
    EXPECT_EQ(play.output,
              "A fair.\n  1. Ride the wheel [30 diamonds]\n  2. Go home\n"
              "spend 30 diamonds of your 40? [y/N]\n[nothing spent]\n"
              "spend 30 diamonds of your 40? [y/N]\n[spent 30 diamonds: 10 left]\n"
              "> Ride the wheel\nRound and round.\n"
              "A fair.\n  1. Ride the wheel [bought]\n  2. Go home\n"
              "> Ride the wheel\nRound and round.\n"
              "A fair.\n  1. Ride the wheel [bought]\n  2. Go home\n"
              "> Go home\n[end of chapter]\n[end]\n");
}

// A program that plays by answering what it reads gets every question before storyctl waits for
// the answer: the menu before a choice, the price before a yes, the prompt before a text.
TEST(StoryctlPlay, SaysEverythingBeforeItWaitsForAnAnswer) {
    testing_support::TempDir dir;
    auto fair = WriteFair(dir);
    // The arguments go to the process as separate strings with no shell between, so the path is
    // not wrapped in Quoted as it is for Storyctl.
    storyctl_test::Conversation play({"play", "--diamonds", "40", fair.string()});
    // The last option is the marker for a complete menu. Were storyctl to wait for input while
    // still holding the menu back, ReadUntil would return an empty string after its quiet minute
    // and the comparison would fail.
    EXPECT_EQ(play.ReadUntil("  2. Go home\n"),
              "A fair.\n  1. Ride the wheel [30 diamonds]\n  2. Go home\n");
    play.WriteLine("1");
    EXPECT_EQ(play.ReadUntil("[y/N]\n"), "spend 30 diamonds of your 40? [y/N]\n");
    play.WriteLine("y");
    // The same marker now ends the second menu, so the returned text covers everything since the
    // yes: the payment, the ride and the option marked as bought.
    EXPECT_EQ(play.ReadUntil("  2. Go home\n"),
              "[spent 30 diamonds: 10 left]\n> Ride the wheel\nRound and round.\n"
              "A fair.\n  1. Ride the wheel [bought]\n  2. Go home\n");
    play.WriteLine("2");
    auto end = play.Finish();
    EXPECT_EQ(end.exitCode, 0);
    // Text already returned by ReadUntil is not repeated, so what Finish collects starts with the
    // reply to the last choice.
    EXPECT_EQ(end.output, "> Go home\n[end of chapter]\n[end]\n");

    auto chapter = dir / "name.json";
    WriteFile(chapter, R"({"name": "name",
        "variables": [{"key": "hero", "type": "text", "value": "June"}],
        "blocks": [{"name": "Start", "commands": [
            {"type": "InputNameCommand", "placeholder": "Your name", "textVariable": {"variable": "hero"}},
            {"type": "Say", "text": "Hello, {$hero}."}]}]})");
    storyctl_test::Conversation named({"play", chapter.string()});
    // The prompt is a line of its own, so a line break is enough of a marker.
    EXPECT_EQ(named.ReadUntil("\n"), "[type a text; an empty line gives \"Your name\"]\n");
    named.WriteLine("Ada");
    auto greeted = named.Finish();
    EXPECT_EQ(greeted.exitCode, 0);
    // This chapter has no CompleteScreenCommand, so [end] comes without [end of chapter] before
    // it.
    EXPECT_EQ(greeted.output, "> Ada\nHello, Ada.\n[end]\n");
}

// Short of the price, the option is refused as the game's modal refuses it: nothing is spent,
// the player chooses again.
TEST(StoryctlPlay, RefusesAPaidOptionWhenTheDiamondsAreShort) {
    testing_support::TempDir dir;
    auto chapter = WriteFair(dir);
    // 29 is the highest balance that falls short of 30, and 0 is an empty purse. In both runs 1 is
    // refused without a yes-or-no question, and 2 then goes home from the same menu.
    for (const char* balance : {"29", "0"}) {
        SCOPED_TRACE(balance);
        auto play =
            Storyctl(std::string("play --diamonds ") + balance + " " + Quoted(chapter), "1\n2\n");
        EXPECT_EQ(play.exitCode, 0) << play.errors;
        EXPECT_EQ(play.output, std::string("A fair.\n  1. Ride the wheel [30 diamonds, not "
                                           "enough]\n  2. Go home\n[not enough diamonds: 30 "
                                           "needed, you have ") +
                                   balance + "]\n> Go home\n[end of chapter]\n[end]\n");
    }
    // A negative balance is an error with an exit code of its own, 64, unlike being short of
    // diamonds, which still ends with 0.
    auto negative = Storyctl("play --diamonds -1 " + Quoted(chapter));
    EXPECT_EQ(negative.exitCode, 64);
}

// Said lines are kept and written in large pieces; a line longer than any piece keeps its place
// between the short ones.
TEST(StoryctlPlay, KeepsTheOrderOfLinesLongerThanItsOutputBuffer) {
    testing_support::TempDir dir;
    auto chapter = dir / "long-line.json";
    std::string longLine(100'000, 'a');
    // fmt reads doubled braces as literal ones, so the JSON's braces are doubled and the single {}
    // takes the long line.
    WriteFile(chapter,
              fmt::format(R"({{"name": "long-line", "blocks": [{{"name": "Start", "commands": [
        {{"type": "Say", "text": "First."}}, {{"type": "Say", "text": "{}"}},
        {{"type": "Say", "text": "Last."}}]}}]}})",
                          longLine));
    auto play = Storyctl("play " + Quoted(chapter));
    EXPECT_EQ(play.exitCode, 0) << play.errors;
    // The whole text is compared because order is the point: a long line written straight out
    // while "First." was still held in memory would come before it.
    EXPECT_EQ(play.output, "First.\n" + longLine + "\nLast.\n[end]\n");
}

// --timings adds one line on standard error, however the play ends, and changes nothing of what
// the play says.
TEST(StoryctlPlay, TimesItsPhasesOnStandardErrorWhenAsked) {
    testing_support::TempDir dir;
    auto fair = WriteFair(dir);
    auto broken = dir / "broken.json";
    // The text breaks off inside the blocks array, so it is not valid JSON and loading fails
    // before there is anything to play.
    WriteFile(broken, R"({"name": "broken", "blocks": [)");
    // One run and its expected end; input is the complete standard input, and an empty one means
    // that the first question finds no answer.
    struct Case {
        std::filesystem::path chapter;
        std::string input;
        int exitCode;
        std::string phases;  // what the timings line names, in order
    };
    const Case cases[] = {
        {fair, "2\n", 0, "setup load play"},
        {fair, "", 2, "setup load play"},  // the choices ran out
        {broken, "", 65, "setup load"},    // nothing to play
    };
    // setup must come first, and load and play may follow. regex_match has to cover the whole
    // string, so a second line after the timings would fail. The pattern does not say which phases
    // belong to a case; the comparison with phases does that.
    const std::regex timingsLine(
        R"(storyctl: timings: setup [0-9]+\.[0-9]{3} ms(, (load|play) [0-9]+\.[0-9]{3} ms)*\n)");
    for (const auto& each : cases) {
        SCOPED_TRACE(each.chapter.string() + " with input \"" + each.input + "\"");
        // Each case is played twice with the same input, so the run without the option serves as
        // the reference for exit code, output and errors.
        auto plain = Storyctl("play " + Quoted(each.chapter), each.input);
        auto timed = Storyctl("play --timings " + Quoted(each.chapter), each.input);
        EXPECT_EQ(timed.exitCode, each.exitCode);
        EXPECT_EQ(timed.exitCode, plain.exitCode);
        EXPECT_EQ(timed.output, plain.output);
        // This has to be an ASSERT: the substr below starts at the length of plain.errors and
        // would throw if timed.errors were shorter. What remains after that prefix is the text
        // added by --timings.
        ASSERT_EQ(timed.errors.rfind(plain.errors, 0), 0u) << timed.errors;
        std::string line = timed.errors.substr(plain.errors.size());
        EXPECT_TRUE(std::regex_match(line, timingsLine)) << line;
        std::string named;
        // Joins the phases found in the line with single spaces, so that a line with setup and
        // load but no play gives "setup load", the form used in the cases.
        for (const char* phase : {"setup", "load", "play"}) {
            if (line.find(std::string(phase) + " ") != std::string::npos) {
                named += named.empty() ? phase : std::string(" ") + phase;
            }
        }
        EXPECT_EQ(named, each.phases) << line;
    }
}
