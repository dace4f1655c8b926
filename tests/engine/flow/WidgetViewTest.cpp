/*
 * Checks that the say and menu dialogs reach their on-screen widgets and that presses on the
 * widgets reach the flowchart. The fixture builds both dialogs from plain nodes, binds the widgets
 * and makes the dialogs active. The chapter's Start block then says one line and offers two
 * options. A press on the click area ends the line and brings up the menu, and a press on an
 * option runs its target block.
 */
#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "engine/flow/Block.h"
#include "engine/flow/FlowInstances.h"
#include "engine/flow/Flowchart.h"
#include "engine/flow/widgets/SayDialogWidgets.h"
#include "tests/engine/flow/FlowTestChapters.h"
#include "tests/support/EngineHarness.h"

namespace engine::flow {
namespace {

class WidgetViews : public testing_support::EngineTest {
protected:
    WidgetViews() {
        Node& sayNode = engine().CreateRoot("say");
        say = &sayNode.AddComponent<SayDialog>();
        // Speed 0 shows the line at once, so the tests can read the full text right after
        // ExecuteBlock without advancing time.
        say->writingSpeed = 0;
        auto& widgets = sayNode.AddComponent<SayDialogWidgets>();
        widgets.canvasGroup = Handle<ui::CanvasGroup>(sayNode.AddComponent<ui::CanvasGroup>());
        widgets.nameText = Handle<ui::Text>(sayNode.AddChild("Name").AddComponent<ui::Text>());
        widgets.storyText = Handle<ui::Text>(sayNode.AddChild("Story").AddComponent<ui::Text>());
        widgets.clickArea =
            Handle<ui::Button>(sayNode.AddChild("ClickArea").AddComponent<ui::Button>());
        widgets.Bind(*say);
        sayWidgets = &widgets;
        // The chapter names no dialog, so its Say command reaches this one through the active
        // dialog set here.
        FlowInstances::For(engine()).SetActiveSayDialog(say);

        Node& menuNode = engine().CreateRoot("menu");
        menu = &menuNode.AddComponent<MenuDialog>();
        // One button more than the chapter has options, so that a test can see the spare button
        // stay hidden.
        menu->optionButtonCount = 3;
        auto& menuWidgets = menuNode.AddComponent<MenuDialogWidgets>();
        for (int i = 0; i < 3; ++i) {
            Node& option = menuNode.AddChild("Option" + std::to_string(i));
            menuWidgets.optionButtons.emplace_back(option.AddComponent<ui::Button>());
            option.AddChild("Label").AddComponent<ui::Text>();
        }
        menuWidgets.Bind(*menu);
        menuView = &menuWidgets;
        FlowInstances::For(engine()).SetActiveMenuDialog(menu);

        chart = &engine().CreateRoot("chapter").AddComponent<Flowchart>();
        chart->autoStart = false;
        // EXPECT is used because the ASSERT macros return from the function and cannot be used in
        // a constructor.
        EXPECT_TRUE(chart
                        ->LoadText(flow_test::Chapter(R"({"name": "Start", "commands": [
            {"type": "Say", "character": "mira", "text": "Hi {b}{$s}{/b}!"},
            {"type": "Menu", "text": "Locked", "targetBlock": "Picked", "interactable": false},
            {"type": "Menu", "text": "{i}Go{/i}", "targetBlock": "Picked"}]},
            {"name": "Picked", "commands": [{"type": "SetVariable", "variable": "path", "value": 1}]})"))
                        .Clean());
        Advance(0.04);
    }
    SayDialog* say;
    SayDialogWidgets* sayWidgets;
    MenuDialog* menu;
    MenuDialogWidgets* menuView;
    Flowchart* chart;
};

TEST_F(WidgetViews, TheSayDialogShowsOnItsTextsAndTheClickAreaTaps) {
    chart->ExecuteBlock("Start");
    EXPECT_EQ(sayWidgets->nameText->GetText(), "Mira");
    // The variable inside the bold tag is replaced by its value, and the tags become the markup
    // that the text widget shows.
    EXPECT_EQ(sayWidgets->storyText->GetText(), "Hi <b>Mira</b>!");
    EXPECT_FLOAT_EQ(sayWidgets->canvasGroup->alpha, 1.0f);
    ASSERT_TRUE(say->IsWaitingForInput());
    sayWidgets->clickArea->Press();
    EXPECT_FALSE(say->IsWaitingForInput());
    // The locked option counts as displayed: it is shown but cannot be chosen.
    EXPECT_EQ(menu->DisplayedOptionsCount(), 2);
}

TEST_F(WidgetViews, MenuButtonsShowTheOptionsAndChooseThem) {
    chart->ExecuteBlock("Start");
    sayWidgets->clickArea->Press();
    auto& buttons = menuView->optionButtons;
    EXPECT_TRUE(buttons[0]->GetNode().ActiveSelf());
    EXPECT_FALSE(buttons[0]->interactable);
    EXPECT_EQ(buttons[1]->GetNode().GetComponentInChildren<ui::Text>()->GetText(), "<i>Go</i>");
    EXPECT_FALSE(buttons[2]->GetNode().ActiveSelf());
    // Pressing the locked option must not run its target, so path stays 0. The next press, on the
    // open option, runs the Picked block, sets path to 1 and hides the menu's buttons again.
    buttons[0]->Press();
    EXPECT_EQ(chart->GetIntegerVariable("path"), 0);
    buttons[1]->Press();
    EXPECT_EQ(chart->GetIntegerVariable("path"), 1);
    EXPECT_FALSE(buttons[1]->GetNode().ActiveSelf());
}

}  // namespace
}  // namespace engine::flow
