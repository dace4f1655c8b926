/*
 * Drives the say and menu dialogs through a test engine and checks what a player would see. The
 * Dialogs fixture hooks a SayDialog to a RecordingView, so a test calls Say or Tap, moves time
 * with Advance, then reads the dialog, the view's records and the count of completions. The Menus
 * fixture adds a MenuDialog and a Flowchart, so chapters written as JSON reach the same dialogs
 * through their commands. The later tests check what is left quiet once a block is stopped or a
 * chapter destroyed, and that a running chapter refuses to be replaced.
 */
#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "engine/flow/Block.h"
#include "engine/flow/CommandRegistry.h"
#include "engine/flow/FlowInstances.h"
#include "engine/flow/Flowchart.h"
#include "engine/flow/MenuDialog.h"
#include "engine/flow/SayDialog.h"
#include "tests/engine/flow/FlowTestChapters.h"
#include "tests/support/EngineHarness.h"

namespace engine::flow {
namespace {

// Records what a say dialog shows.
class RecordingView : public SayDialogView {
public:
    void OnTextDone(const std::string& text) override { done.push_back(text); }
    void OnAlphaChanged(float value) override { alpha = value; }
    void OnWaitingForTap(bool value) override { waiting = value; }
    void PlayVoiceOver(const std::string& clip) override {
        // No sound is played: the flag alone stands for a running clip, and it stays set until
        // StopVoiceOver or the test itself clears it.
        clips.push_back(clip);
        voicePlaying = true;
    }
    void StopVoiceOver() override { voicePlaying = false; }
    bool IsVoiceOverPlaying() const override { return voicePlaying; }

    std::vector<std::string> done;
    std::vector<std::string> clips;
    // Starts outside the range from 0 to 1, so a later 0 proves that the dialog reported it.
    float alpha = -1;
    bool waiting = false;
    bool voicePlaying = false;
};

// Gives each test a say dialog with a recording view, made the engine's active one so that the Say
// commands of a chapter find it too.
class Dialogs : public testing_support::EngineTest {
protected:
    Dialogs() {
        say = &engine().CreateRoot("say").AddComponent<SayDialog>();
        say->SetView(&view);
        FlowInstances::For(engine()).SetActiveSayDialog(say);
    }
    SayDialog* say;
    RecordingView view;
    int completed = 0;
    // Makes a completion callback that adds one to completed. The callbacks share that counter, so
    // a test with several Say calls sees their sum.
    std::function<void()> Count() {
        return [this] { ++completed; };
    }
};

TEST_F(Dialogs, TypesAtItsSpeedAndWaitsForATap) {
    say->writingSpeed = 10;
    // After the text, the first flag clears the old text, the second waits for a tap, the third
    // fades the dialog when done and the fifth waits for the voice clip named after it.
    say->Say("Hello there", true, true, false, true, false, "", Count());
    Advance(0.5);
    EXPECT_TRUE(say->IsWriting());
    // Ten characters a second for half a second gives "Hello".
    EXPECT_EQ(say->VisibleText().size(), 5u);
    // A tap while typing shows the rest; the next tap goes on.
    say->Tap();
    EXPECT_EQ(say->VisibleText(), "Hello there");
    EXPECT_TRUE(say->IsWaitingForInput());
    EXPECT_TRUE(view.waiting);
    EXPECT_EQ(completed, 0);
    say->Tap();
    EXPECT_EQ(completed, 1);
    // A tap after the line is done must not complete it a second time.
    say->Tap();
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(view.done, std::vector<std::string>{"Hello there"});
}

TEST_F(Dialogs, HonoursPausesEvenWhenTypingAtOnce) {
    // A speed of 0 takes away the typing delay but not the pause tag: "ab" shows inside Say and
    // "cd" a second later. The checks at 0.9 and 1.1 seconds sit on either side of that second.
    say->writingSpeed = 0;
    say->Say("ab{w=1.0}cd", true, false, false, true, false, "", Count());
    EXPECT_EQ(say->VisibleText(), "ab");
    Advance(0.9);
    EXPECT_EQ(completed, 0);
    Advance(0.2);
    EXPECT_EQ(say->VisibleText(), "abcd");
    EXPECT_EQ(completed, 1);
}

TEST_F(Dialogs, InstantTextWithoutWaitsCompletesInsideSay) {
    say->writingSpeed = 0;
    say->Say("at once", true, false, false, true, false, "", Count());
    // No time has passed yet: the callback ran before Say returned, so callers must be ready for
    // completion inside their own call.
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(say->IsWriting());
}

TEST_F(Dialogs, ExtendingKeepsThePreviousText) {
    say->writingSpeed = 0;
    say->Say("One. ", true, false, false, true, false, "", Count());
    // With the clearing flag off, the new text goes behind the old. Only the new part carries the
    // bold tag, which shows that formatting is kept per span and does not spread to the text
    // before it.
    say->Say("{b}Two.{/b}", false, false, false, true, false, "", Count());
    EXPECT_EQ(say->VisibleText(), "One. Two.");
    EXPECT_EQ(SpansToRichText(say->VisibleSpans()), "One. <b>Two.</b>");
    say->Say("Three.", true, false, false, true, false, "", Count());
    EXPECT_EQ(say->VisibleText(), "Three.");
}

TEST_F(Dialogs, FadesOutWhenDoneIfAsked) {
    say->writingSpeed = 0;
    say->fadeDuration = 0.5;
    say->Say("fade", true, false, true, true, false, "", Count());
    EXPECT_FLOAT_EQ(say->Alpha(), 1.0f);
    // Halfway through the 0.5 second fade the alpha must lie strictly between its ends; 0.55
    // seconds in, it has reached 0 and stays there.
    Advance(0.25);
    EXPECT_GT(say->Alpha(), 0.0f);
    EXPECT_LT(say->Alpha(), 1.0f);
    Advance(0.3);
    EXPECT_FLOAT_EQ(say->Alpha(), 0.0f);
    EXPECT_FLOAT_EQ(view.alpha, 0.0f);
}

TEST_F(Dialogs, PlaysTheVoiceOverAndCanWaitForIt) {
    say->writingSpeed = 0;
    say->Say("spoken", true, false, false, true, true, "audio/line1.ogg", Count());
    EXPECT_EQ(view.clips, std::vector<std::string>{"audio/line1.ogg"});
    Advance(0.5);
    EXPECT_EQ(completed, 0);
    // Plays the part of the clip ending. The dialog gets no call for this; it has to ask the view,
    // so completion comes with the next short step.
    view.voicePlaying = false;
    Advance(0.04);
    EXPECT_EQ(completed, 1);
}

TEST_F(Dialogs, StopDropsTheCompletion) {
    say->writingSpeed = 10;
    say->Say("never finished", true, false, false, true, false, "", Count());
    say->Stop();
    // Fourteen characters at ten a second would be typed in 1.4 seconds, so 3 seconds would bring
    // out a completion that Stop had failed to drop.
    Advance(3);
    EXPECT_EQ(completed, 0);
}

TEST_F(Dialogs, TheCacheKnowsLiveDialogsUntilCleared) {
    auto& second = engine().CreateRoot("say2").AddComponent<SayDialog>();
    FlowInstances& instances = FlowInstances::For(engine());
    const auto& cached = instances.SayDialogs();
    // The second dialog was never made active, so being in the list comes from its creation alone.
    EXPECT_NE(std::find(cached.begin(), cached.end(), &second), cached.end());
    // Clearing forgets the active dialog as well as the list, though both dialogs still exist in
    // the engine.
    instances.ClearSayDialogs();
    EXPECT_EQ(instances.ActiveSayDialog(), nullptr);
    EXPECT_EQ(instances.GetSayDialog(), nullptr);
    instances.SetActiveSayDialog(&second);
    // Destroying the node of the active dialog must also empty the active slot, or it would point
    // at a component that is gone.
    engine().Destroy(second.GetNode());
    Advance(0.04);
    EXPECT_EQ(instances.ActiveSayDialog(), nullptr);
}

// Adds a two-button menu and a chapter whose Picked block sets path to 7, so that a test can tell
// from the variable whether a choice ran its target. Automatic start is off, so the blocks run
// only when a test asks for it.
class Menus : public Dialogs {
protected:
    Menus() {
        menu = &engine().CreateRoot("menu").AddComponent<MenuDialog>();
        menu->optionButtonCount = 2;
        FlowInstances::For(engine()).SetActiveMenuDialog(menu);
        flowchart = &engine().CreateRoot("chapter").AddComponent<Flowchart>();
        flowchart->autoStart = false;
        flowchart->LoadText(flow_test::Chapter(R"({"name": "Start"},
            {"name": "Picked", "commands": [{"type": "SetVariable", "variable": "path", "value": 7}]})"));
        Advance(0.04);
    }
    MenuDialog* menu;
    Flowchart* flowchart;
};

TEST_F(Menus, HoldsAsManyOptionsAsItHasButtonsAndCountsSinceTheLastClear) {
    Block* picked = flowchart->FindBlock("Picked");
    EXPECT_TRUE(menu->AddOption("one", true, false, picked));
    // A hidden option is refused without using up a button, while "two", which cannot be chosen,
    // still takes one. That fills both buttons, so "three" is refused.
    EXPECT_FALSE(menu->AddOption("hidden", true, true, picked));
    EXPECT_TRUE(menu->AddOption("two", false, false, picked));
    EXPECT_FALSE(menu->AddOption("three", true, false, picked));
    EXPECT_EQ(menu->DisplayedOptionsCount(), 2);
    EXPECT_EQ(menu->Options()[1].text, "two");
    EXPECT_FALSE(menu->Options()[1].interactable);
    menu->Clear();
    EXPECT_EQ(menu->DisplayedOptionsCount(), 0);
    EXPECT_TRUE(menu->AddOption("again", true, false, picked));
    EXPECT_EQ(menu->DisplayedOptionsCount(), 1);
}

TEST_F(Menus, ChoosingExecutesTheTargetBlockAndClearsTheMenu) {
    Block* picked = flowchart->FindBlock("Picked");
    say->writingSpeed = 0;
    say->Say("question", true, false, false, true, false, "", Count());
    menu->AddOption("locked", false, false, picked);
    menu->AddOption("go", true, false, picked);
    // Choosing a locked option fails and leaves the menu standing, so index 1 still means "go"
    // afterwards.
    EXPECT_FALSE(menu->Choose(0));
    EXPECT_EQ(flowchart->GetIntegerVariable("path"), 0);
    EXPECT_TRUE(menu->Choose(1));
    // The target block runs inside Choose: path is already 7 with no time advanced.
    EXPECT_EQ(flowchart->GetIntegerVariable("path"), 7);
    EXPECT_EQ(picked->ExecutionCount(), 1);
    EXPECT_EQ(menu->DisplayedOptionsCount(), 0);
    EXPECT_FALSE(menu->Visible());
    EXPECT_FALSE(say->Visible());
}

TEST_F(Menus, MenuCommandsHideVisitedOptionsAndReadTheirOperands) {
    flowchart->LoadText(flow_test::Chapter(R"({"name": "Start", "commands": [
        {"type": "Menu", "text": "Go as {$s}", "targetBlock": "Picked", "hideIfVisited": true},
        {"type": "Menu", "text": "Locked", "targetBlock": "Picked", "interactable": {"variable": "b"}},
        {"type": "Menu", "text": "Hidden", "targetBlock": "Picked", "hideThisOption": true}]},
        {"name": "Picked", "commands": [{"type": "SetVariable", "variable": "path", "value": 7}]})"));
    flowchart->ExecuteBlock("Start");
    ASSERT_EQ(menu->DisplayedOptionsCount(), 2);
    EXPECT_EQ(menu->Options()[0].text, "Go as Mira");
    EXPECT_FALSE(menu->Options()[1].interactable);
    // Running Picked here marks it as visited. On the second pass the first option drops out,
    // while "Locked" has the same target but no hideIfVisited, so it stays and moves up to index
    // 0.
    ASSERT_TRUE(menu->Choose(0));
    flowchart->ExecuteBlock("Start");
    ASSERT_EQ(menu->DisplayedOptionsCount(), 1);
    EXPECT_EQ(menu->Options()[0].text, "Locked");
}

}  // namespace
}  // namespace engine::flow

namespace engine::flow {
namespace {

TEST_F(Menus, SayCommandsSpeakTheirShowCountAndExtendThePreviousText) {
    // Instant text and no waiting for clicks let each run of Start end inside ExecuteBlock; a
    // block still running would not be started again.
    say->writingSpeed = 0;
    flowchart->LoadText(flow_test::Chapter(R"({"name": "Start", "commands": [
        {"type": "Say", "character": "mira", "text": "Once, {$s}.", "showAlways": false, "showCount": 2, "waitForClick": false},
        {"type": "Say", "text": " And more.", "extendPrevious": true, "waitForClick": false}]},
        {"name": "Picked"})"));
    for (int run = 0; run < 3; ++run) {
        flowchart->ExecuteBlock("Start");
    }
    // The first Say speaks twice, as its showCount asks. On the third run it is skipped, so the
    // second Say extends what the dialog still shows and " And more." appears twice.
    EXPECT_EQ(view.done, (std::vector<std::string>{"Once, Mira.", "Once, Mira. And more.",
                                                   "Once, Mira.", "Once, Mira. And more.",
                                                   "Once, Mira. And more. And more."}));
    // Keep leaves the variables alone, but the reset does start the show count afresh, so the
    // first Say speaks again and replaces the old text.
    flowchart->Reset(Flowchart::ResetVariables::Keep);
    flowchart->ExecuteBlock("Start");
    EXPECT_EQ(view.done.back(), "Once, Mira. And more.");
}

TEST_F(Menus, AStoppedSayLeavesTheBlockAndTheDialogQuiet) {
    say->writingSpeed = 5;
    flowchart->LoadText(flow_test::Chapter(R"({"name": "Start", "commands": [
        {"type": "Say", "text": "A long line that takes a while"},
        {"type": "SetVariable", "variable": "path", "value": 1}]}, {"name": "Picked"})"));
    flowchart->ExecuteBlock("Start");
    Advance(0.5);
    flowchart->StopAllBlocks();
    EXPECT_FALSE(say->IsWriting());
    // Thirty characters at five a second need 6 seconds, so 10 seconds and a tap would finish the
    // line and set path if the stop had left anything pending.
    Advance(10);
    say->Tap();
    EXPECT_EQ(flowchart->GetIntegerVariable("path"), 0);
    EXPECT_FALSE(flowchart->HasExecutingBlocks());
}

}  // namespace
}  // namespace engine::flow

namespace engine::flow {
namespace {

TEST_F(Menus, ADestroyedChapterLeavesNothingBehindInItsDialogs) {
    say->writingSpeed = 0;
    flowchart->LoadText(flow_test::Chapter(R"({"name": "Start", "commands": [
        {"type": "Menu", "text": "go", "targetBlock": "Picked"},
        {"type": "Say", "text": "Waiting for a tap"}]}, {"name": "Picked"})"));
    flowchart->ExecuteBlock("Start");
    ASSERT_TRUE(say->IsWaitingForInput());
    ASSERT_EQ(menu->DisplayedOptionsCount(), 1);
    // Another dialog becomes the active one before the chapter goes away.
    auto& other = engine().CreateRoot("other").AddComponent<SayDialog>();
    FlowInstances::For(engine()).SetActiveSayDialog(&other);
    FlowInstances::For(engine()).SetActiveMenuDialog(nullptr);
    engine().Destroy(flowchart->GetNode());
    Advance(0.04);
    EXPECT_FALSE(say->IsWaitingForInput());
    EXPECT_EQ(menu->DisplayedOptionsCount(), 0);
    say->Tap();
    EXPECT_FALSE(menu->Choose(0));
}

TEST_F(Menus, AChapterCannotBeReplacedByItsOwnCommands) {
    // A command of the game's own that reloads the chapter it runs in.
    struct Reloading : Command {
        void OnEnter() override {
            // Replacing the chapter here would destroy the command while its own OnEnter is still
            // running, so the load has to be refused and the old blocks kept.
            report = GetFlowchart().LoadText(flow_test::Chapter(R"({"name": "Start"})"));
            Continue();
        }
        LoadReport report;
    };
    // Registration comes before loading, since a chapter can only use command types the registry
    // already knows.
    CommandRegistry::For(engine()).Register<Reloading>(
        {"ReloadingCommand", "Test", "Reload", "", Color::White()});
    flowchart->LoadText(
        flow_test::Chapter(R"({"name": "Start", "commands": [{"type": "ReloadingCommand"},
        {"type": "SetVariable", "variable": "path", "value": 3}]}, {"name": "Picked"})"));
    flowchart->ExecuteBlock("Start");
    auto* command = dynamic_cast<Reloading*>(flowchart->StartBlock()->Commands()[0].get());
    ASSERT_NE(command, nullptr);
    // The refusal is told through the report, and the old chapter plays on to its next command,
    // which sets path to 3.
    EXPECT_FALSE(command->report.Loaded());
    EXPECT_EQ(flowchart->GetIntegerVariable("path"), 3);
}

}  // namespace
}  // namespace engine::flow
