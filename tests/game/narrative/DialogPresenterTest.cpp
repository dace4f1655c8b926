/*
 * Builds the say dialog, the message dialog and the name window from their prefabs under one
 * stretched canvas and checks what they show after given stretches of simulated time. The fixture
 * prepares the services, the UI system and the component registrations first, because Build
 * instantiates through the same PrefabLoader. A test then builds its dialog, advances a moment and
 * drives it through its own methods or its buttons. Most checks work in pairs, one just before a
 * deadline and one just after it, so the steps passed to Advance matter as much as the expected
 * values.
 */
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "engine/flow/FlowInstances.h"
#include "engine/tween/EngineTweens.h"
#include "engine/ui/Accessibility.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/PrefabLoader.h"
#include "engine/ui/UiSystem.h"
#include "game/narrative/dialogs/DialogComponents.h"
#include "game/narrative/dialogs/DropdownSayDialog.h"
#include "game/narrative/dialogs/InputNameWindow.h"
#include "game/narrative/dialogs/SimpleMessageDialog.h"
#include "game/narrative/dialogs/TapPunch.h"
#include "tests/support/EngineHarness.h"

namespace talebound {
namespace {

// The dialogs as the story scene builds them, from their prefabs.
class DialogPresenters : public testing_support::EngineTest {
protected:
    DialogPresenters() {
        harness.InstallStandardServices();
        engine::ui::UiSystem::Install(engine());
        RegisterDialogComponents(engine::ui::PrefabLoader::Of(engine()));
        canvas = &engine().CreateRoot("Canvas");
        canvas->Rect().Stretch();
    }
    // Looks for T in the whole built tree, so the component may sit on the prefab's root or on a
    // child. The prefab hangs under the canvas, and its message is reported if it cannot be
    // instantiated.
    template <typename T>
    T& Build(const char* prefab) {
        auto built = engine::ui::PrefabLoader::Of(engine()).Instantiate(prefab, *canvas);
        EXPECT_TRUE(built.Ok()) << built.Message();
        T* component = (*built)->GetComponentInChildren<T>();
        EXPECT_NE(component, nullptr);
        return *component;
    }
    engine::Node* canvas = nullptr;
};

// A text of `lines` lines, each short enough to fit the box.
std::string Lines(int lines) {
    // The first line is written before the loop, so Lines(1) runs no iteration and has no line
    // break, while Lines(3) gives three lines with two breaks.
    std::string text = "Line 1";
    for (int i = 2; i <= lines; ++i) {
        text += "\nLine " + std::to_string(i);
    }
    return text;
}

TEST_F(DialogPresenters, SayDialogGrowsWithItsLinesUpToFifteenExtra) {
    auto& dialog = Build<DropdownSayDialog>("ui/story/SayDialog.json");
    Advance(0.1);
    engine::Node& box = *dialog.baseDialog;
    // The line height is measured from the dialog's own text component, so the expected heights
    // below follow the font and size set in the prefab.
    dialog.storyInputText->SetText("Line 1");
    float lineHeight = dialog.storyInputText->Measure().firstLineHeight;
    ASSERT_GT(lineHeight, 20.0f);

    struct Case {
        int lines;
        float extraLines;
    };
    // One line adds nothing and three lines add two. Twenty lines would add nineteen, but the
    // growth stops at fifteen.
    for (Case c : {Case{1, 0}, Case{3, 2}, Case{20, 15}}) {
        dialog.Say(Lines(c.lines), true, true, false, false, false, "", {});
        // The box starts the animation from the minimum at once.
        EXPECT_FLOAT_EQ(box.Rect().sizeDelta.y, dialog.minSize) << c.lines << " lines";
        // The margin of 0.1 past showTime makes sure the height is read after the animation has
        // ended.
        Advance(dialog.showTime + 0.1);
        // Each extra line adds its height less _sidePerLine, so three lines end at minSize plus
        // two such steps.
        EXPECT_NEAR(box.Rect().sizeDelta.y,
                    dialog.minSize + c.extraLines * (lineHeight - DropdownSayDialog::_sidePerLine),
                    0.01)
            << c.lines << " lines";
        EXPECT_FLOAT_EQ(box.Rect().sizeDelta.x, 984);
    }

    // Text added to the box grows it from its present height by the new lines alone.
    dialog.Say(Lines(1), true, true, false, false, false, "", {});
    Advance(dialog.showTime + 0.1);
    // The second argument is false here, which keeps the text already shown. The box stands at
    // minSize for one line and the added two-line text brings one extra line, so the result is one
    // step above minSize.
    dialog.Say(Lines(2), false, true, false, false, false, "", {});
    Advance(dialog.showTime + 0.1);
    EXPECT_NEAR(box.Rect().sizeDelta.y,
                dialog.minSize + (lineHeight - DropdownSayDialog::_sidePerLine), 0.01);
}

TEST_F(DialogPresenters, SayDialogPausesBeforeTypingAndDropsALeadingTilde) {
    auto& dialog = Build<DropdownSayDialog>("ui/story/SayDialog.json");
    // With no writing time the text appears whole when the pause ends, so the checks below measure
    // the pause alone.
    dialog.writingSpeed = 0;
    Advance(0.1);
    EXPECT_EQ(dialog.WaitTag(), "{w=0.3}");
    EXPECT_FALSE(dialog.Visible());

    dialog.SetMode(true);
    bool done = false;
    // The third argument is false, so the dialog does not wait for a tap and the callback runs as
    // soon as the text is out.
    dialog.Say("~Quiet now.", true, false, false, false, false, "", [&] { done = true; });
    EXPECT_TRUE(dialog.Visible());
    EXPECT_TRUE(dialog.sayMode->ActiveSelf());
    EXPECT_FALSE(dialog.thinkMode->ActiveSelf());
    EXPECT_EQ(engine::flow::FlowInstances::For(engine()).ActiveSayDialog(), &dialog);
    // Nothing is typed during the pause, all of it right after.
    Advance(0.2);
    EXPECT_EQ(dialog.VisibleText(), "");
    // The pause is 0.3 seconds: the check at 0.2 lies before its end and this one, at 0.4, after
    // it.
    Advance(0.2);
    EXPECT_EQ(dialog.VisibleText(), "Quiet now.");
    EXPECT_TRUE(done);

    // The middle dialog's form waits twice as long, keeps the tilde and names the speaker.
    done = false;
    dialog.Say("Narrator", "~Hello.", true, false, false, "", [&] { done = true; });
    EXPECT_EQ(dialog.NameText(), "Narrator");
    // Twice the pause is 0.6 seconds, so 0.5 still shows nothing and the next step, to 0.7, shows
    // the whole line.
    Advance(0.5);
    EXPECT_EQ(dialog.VisibleText(), "");
    Advance(0.2);
    EXPECT_EQ(dialog.VisibleText(), "~Hello.");
    EXPECT_TRUE(done);
}

// The story's loading screen stays over the first line a moment after the chapter has started:
// a short line typed out under it took the player's first tap on the cover, and he had to tap
// twice. The line now waits for the cover to go and the first tap after it goes on.
TEST_F(DialogPresenters, SayDialogTypesOnlyOnceNothingCoversItAndTheFirstTapGoesOn) {
    auto& dialog = Build<DropdownSayDialog>("ui/story/SayDialog.json");
    Advance(0.1);
    // The cover is a root of its own, stretched over the screen, and its Image is what catches the
    // taps meant for the dialog.
    engine::Node& cover = engine().CreateRoot("LoadingCover");
    cover.Rect().Stretch();
    cover.AddComponent<engine::ui::Image>();

    bool done = false;
    dialog.Say("Night", "Rain.", true, true, false, "", [&] { done = true; });
    // Three seconds is far longer than the 0.6 second pause of this form of Say, so an empty text
    // can only come from the cover.
    Advance(3);
    EXPECT_TRUE(dialog.IsCovered());
    EXPECT_EQ(dialog.VisibleText(), "") << "nothing is typed under the cover";
    EXPECT_TRUE(dialog.IsWriting());

    cover.SetActive(false);
    EXPECT_FALSE(dialog.IsCovered());
    Advance(1);
    EXPECT_EQ(dialog.VisibleText(), "Rain.");
    ASSERT_TRUE(dialog.IsWaitingForInput());
    // The tap is sent to the ClickArea node by its path, not to the dialog's own Tap method, so
    // the test also covers the way a player's touch reaches the dialog.
    ASSERT_TRUE(engine::ui::Accessibility::Tap(engine::ui::UiSystem::Install(engine()),
                                               "Canvas/SayDialog/ClickArea")
                    .Ok());
    EXPECT_TRUE(done) << "the first tap after the text is typed goes on";

    // Something that lets taps through is no cover; neither is the dialog's own box.
    cover.SetActive(true);
    // The cover is active and full size again; only raycastTarget differs from the case above.
    cover.GetComponent<engine::ui::Image>()->raycastTarget = false;
    done = false;
    dialog.Say("Night", "Rain again.", true, false, false, "", [&] { done = true; });
    Advance(1);
    EXPECT_FALSE(dialog.IsCovered());
    EXPECT_EQ(dialog.VisibleText(), "Rain again.");
    EXPECT_TRUE(done);
}

TEST_F(DialogPresenters, TheSpeakerTabFitsTheNameAndHidesForNarration) {
    auto& dialog = Build<DropdownSayDialog>("ui/story/SayDialog.json");
    dialog.writingSpeed = 0;
    Advance(0.1);
    engine::Node& tab = *dialog.nameTab;
    // Measures a name with the tab's own text component and adds the padding on both sides. The
    // text shown before is put back, so measuring leaves no trace in the dialog under test.
    auto widthFor = [&](const std::string& name) {
        engine::ui::Text& text = *dialog.nameText;
        std::string shown = text.GetText();
        text.SetText(name);
        float width = text.PreferredWidth() + 2 * dialog.nameTabPadding;
        text.SetText(shown);
        return width;
    };
    struct Case {
        std::string speaker;
        bool shown;
        float width;
    };
    const std::string longName = "Professor Augustina Bellweather-Quill";
    const std::string tooLong = longName + " of the Night Archive, Keeper of Every Lost Page";
    // The order matters: the tab has to widen, hide, come back at its greatest width and shrink
    // again for the last short name. The width of the empty name is not compared, since the tab is
    // hidden then.
    const Case cases[] = {
        {"Odile", true, dialog.nameTabMinWidth},
        {longName, true, widthFor(longName)},
        {"", false, 0},
        {tooLong, true, dialog.nameTabMaxWidth},
        {"Ilian", true, dialog.nameTabMinWidth},
    };
    // These checks guard the cases themselves. The long name must lie between 360 and the maximum
    // and the longer one beyond the maximum, or the expected widths would not tell fitting from
    // clamping.
    ASSERT_GT(widthFor(longName), 360) << "the long name is wider than the tab was";
    ASSERT_LT(widthFor(longName), dialog.nameTabMaxWidth);
    ASSERT_GT(widthFor(tooLong), dialog.nameTabMaxWidth);
    for (const Case& c : cases) {
        dialog.SetCharacterName(c.speaker, engine::Color::White());
        dialog.Say("A line.", true, false, false, false, false, "", {});
        Advance(0.1);
        EXPECT_EQ(tab.ActiveSelf(), c.shown) << '"' << c.speaker << '"';
        if (c.shown) {
            EXPECT_NEAR(tab.Rect().sizeDelta.x, c.width, 0.5) << c.speaker;
            // The text keeps the full name even where the tab's width is held at its maximum.
            EXPECT_EQ(dialog.nameText->GetText(), c.speaker);
        }
    }
}

TEST_F(DialogPresenters, MessageWaitsForATapOrItsTimeAndCompletesOnce) {
    auto& message = Build<SimpleMessageDialog>("ui/story/MessageDialog.json");
    Advance(0.1);
    message.Init();
    int completions = 0;

    message.Show("Courage + 2", [&] { ++completions; });
    EXPECT_TRUE(message.IsShown());
    EXPECT_TRUE(message.canvasGroup->blocksRaycasts);
    EXPECT_EQ(message.Message(), "Courage + 2");
    Advance(5);
    EXPECT_EQ(completions, 0) << "a tap-to-close message never closes by itself";
    EXPECT_FLOAT_EQ(message.canvasGroup->alpha, 1);
    // The press runs the callback and lets taps through at once; only the alpha needs fadeTime to
    // reach zero.
    message.clickArea->Press();
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(message.canvasGroup->blocksRaycasts);
    Advance(message.fadeTime + 0.1);
    EXPECT_FLOAT_EQ(message.canvasGroup->alpha, 0);

    // Timed: after the fade-in and the time it closes itself, once.
    message.Show("The harbour", 0.6f, [&] { ++completions; });
    // The message closes at fadeTime plus 0.6. This step stops 0.1 before that and the next one
    // ends 0.1 after it.
    Advance(message.fadeTime + 0.5);
    EXPECT_EQ(completions, 1);
    Advance(0.2);
    EXPECT_EQ(completions, 2);
    // Closing a message that has already closed must not run its callback a second time.
    message.Close();
    Advance(2);
    EXPECT_EQ(completions, 2);

    // A tap during the wait closes at once; the time running out later calls nothing.
    message.Show("Early", 3.0f, [&] { ++completions; });
    Advance(0.3);
    message.clickArea->Press();
    EXPECT_EQ(completions, 3);
    // Four more seconds carry the clock past the three second limit, so a timer left running by
    // the tap would show up as a fourth completion.
    Advance(4);
    EXPECT_EQ(completions, 3);
}

TEST_F(DialogPresenters, ATappedButtonPunchesItsScaleAndComesBack) {
    auto& window = Build<InputNameWindow>("ui/story/InputNameWindow.json");
    Advance(0.1);
    // The window starts inactive, and this test needs only its button, so the node is switched on
    // without going through Show.
    window.GetNode().SetActive(true);
    engine::Node& button = window.continueButton->GetNode();
    ASSERT_NE(button.GetComponent<TapPunch>(), nullptr);
    // Both presses fall before the next frame, so the second one arrives while the first punch is
    // still to be played.
    window.continueButton->Press();
    window.continueButton->Press();
    float largest = 1;
    for (int frame = 0; frame < 6; ++frame) {
        harness.Frames(1);
        // The peak lies somewhere within the animation, so the largest scale over the frames is
        // kept. One punch reaches about 1.06; two multiplied together would reach 1.06 * 1.06 =
        // 1.1236 and break the upper limit.
        largest = std::max(largest, button.Rect().localScale.x);
    }
    EXPECT_GT(largest, 1.01f);
    EXPECT_LE(largest, 1.0601f) << "two taps do not add up";
    Advance(0.3);
    EXPECT_FLOAT_EQ(button.Rect().localScale.x, 1);
}

TEST_F(DialogPresenters, NameWindowReturnsTheTextOrThePlaceholder) {
    auto& window = Build<InputNameWindow>("ui/story/InputNameWindow.json");
    Advance(0.1);
    EXPECT_FALSE(window.GetNode().ActiveSelf());

    struct Case {
        const char* typed;
        const char* expected;
    };
    // Only an empty field falls back to the placeholder. A single space counts as typed text and
    // is not trimmed, and letters outside ASCII come back unchanged.
    for (Case c : {Case{"", "Mira"}, Case{" ", " "}, Case{"Ада", "Ада"}}) {
        bool finished = false;
        auto& host = canvas->AddComponent<engine::ui::CanvasGroup>();
        // The lambda captures nothing and takes the window and the flag as parameters. The
        // coroutine outlives the lambda object, which is gone after this statement; captures would
        // go with it, while parameters are kept in the coroutine's own frame.
        host.StartRoutine([](InputNameWindow& w, bool& flag) -> engine::Routine {
            co_await w.Show("Mira");
            flag = true;
        }(window, finished));
        EXPECT_TRUE(window.GetNode().ActiveSelf());
        EXPECT_EQ(window.inputField->placeholder->GetText(), "Mira");
        window.inputField->SetText(c.typed);
        // A second without a press shows that Show does not finish by itself.
        Advance(1);
        EXPECT_FALSE(finished);
        window.continueButton->Press();
        Advance(window.fadeTime + 0.2);
        EXPECT_TRUE(finished) << "typed \"" << c.typed << "\"";
        EXPECT_EQ(window.InputedText, c.expected);
        EXPECT_FALSE(window.GetNode().ActiveSelf());
        // Each case runs its routine on a host of its own, so this one is removed before the next
        // is added.
        engine().Destroy(host);
        Advance(0.04);
    }

    // Return in the field goes on as the button does.
    bool finished = false;
    auto& host = canvas->AddComponent<engine::ui::CanvasGroup>();
    host.StartRoutine([](InputNameWindow& w, bool& flag) -> engine::Routine {
        co_await w.Show("Mira");
        flag = true;
    }(window, finished));
    window.inputField->ActivateInputField();  // as the player's tap on it does
    window.inputField->OnTextInput("Ada");
    window.inputField->OnKey("Return", false);
    // Show finishes only after the window has faded, so the flag is read once fadeTime has passed.
    Advance(window.fadeTime + 0.2);
    EXPECT_TRUE(finished);
    EXPECT_EQ(window.InputedText, "Ada");
}

}  // namespace
}  // namespace talebound
